// Steps through a song page's lines (or letters) one beat at a time when its button is pressed.
(function () {
  var beat = Number(document.body.getAttribute('data-beat') || 900);
  var parts = Array.prototype.slice.call(document.querySelectorAll('.line, .letters span'));
  var timer = null;

  function stop() {
    if (timer) clearInterval(timer);
    timer = null;
    parts.forEach(function (p) { p.classList.remove('now'); });
  }

  function sing() {
    stop();
    var i = 0;
    parts[0].classList.add('now');
    timer = setInterval(function () {
      parts[i].classList.remove('now');
      i += 1;
      if (i >= parts.length) { stop(); return; }
      parts[i].classList.add('now');
    }, beat);
  }

  document.querySelector('.sing').onclick = sing;
  // Outside the app the home button stops the song; the app replaces it with its close message.
  document.getElementById('homebtn').onclick = stop;
  window.replayfunction = stop;
})();
