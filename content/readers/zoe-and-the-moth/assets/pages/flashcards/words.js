// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Zoë and the Moth";
var SOUND = "th";
var WORDS = ["moth", "thin", "thick", "bath", "path", "with", "then", "that"];
