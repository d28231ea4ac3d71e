// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Can a Pig Dig?";
var SOUND = "ig";
var WORDS = ["pig", "dig", "big", "wig", "fig", "jig", "rig", "zig"];
