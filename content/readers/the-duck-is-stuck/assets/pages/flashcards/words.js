// The words of this reader's flashcards and the sound that they practise.
var TITLE = "The Duck Is Stuck.";
var SOUND = "ck";
var WORDS = ["duck", "stuck", "muck", "quack", "neck", "back", "sock", "lick"];
