// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Hop, Bug, Hop!";
var SOUND = "u";
var WORDS = ["bug", "hug", "mug", "rug", "sun", "bun", "up", "cup"];
