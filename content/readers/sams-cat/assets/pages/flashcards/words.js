// The words of this reader's flashcards and the sound that they practise.
var TITLE = "Sam’s Cat";
var SOUND = "at";
var WORDS = ["cat", "fat", "sat", "mat", "hat", "bat", "rat", "pat"];
