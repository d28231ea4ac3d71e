// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Shh, Beth!";
var SOUND = "ng";
var WORDS = ["sing", "ring", "king", "wing", "song", "long", "bang", "hung"];
