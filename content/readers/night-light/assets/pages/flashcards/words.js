// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Night Light!";
var SOUND = "igh";
var WORDS = ["night", "light", "bright", "high", "tight", "right", "fight", "sigh"];
