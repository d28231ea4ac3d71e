// The words of this reader's flashcards and the sound that they practise.
var TITLE = "A Goat in a Boat";
var SOUND = "oa";
var WORDS = ["goat", "boat", "coat", "float", "road", "toad", "soap", "loaf"];
