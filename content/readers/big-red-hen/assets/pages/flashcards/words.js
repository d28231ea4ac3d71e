// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Big Red Hen";
var SOUND = "e";
var WORDS = ["hen", "pen", "ten", "red", "bed", "get", "wet", "leg"];
