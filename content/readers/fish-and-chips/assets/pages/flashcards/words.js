// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Fish and Chips";
var SOUND = "sh";
var WORDS = ["fish", "shop", "dish", "hush", "ship", "shed", "wish", "rush"];
