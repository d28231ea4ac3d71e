// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Rain on the Train";
var SOUND = "ai";
var WORDS = ["rain", "train", "snail", "tail", "wait", "paint", "mail", "chain"];
