// Page turning, the resources panel and the replay hook of the sample readers.
(function () {
  var pages = Array.prototype.slice.call(document.querySelectorAll('.page'));
  var prev = document.getElementById('prevbtn');
  var next = document.getElementById('nextbtn');
  var modal = document.querySelector('.modal');
  var current = 0;

  function playVideos(page) {
    Array.prototype.forEach.call(page.querySelectorAll('video'), function (v) {
      try {
        v.currentTime = 0;
        var p = v.play();
        // A page may hold only the poster; a refused play() is not an error for the reader.
        if (p && p.catch) p.catch(function () {});
      } catch (e) {}
    });
  }

  function show(i) {
    current = Math.max(0, Math.min(pages.length - 1, i));
    pages.forEach(function (p, k) { p.classList.toggle('shown', k === current); });
    prev.classList.toggle('hidden', current === 0);
    next.classList.toggle('hidden', current === pages.length - 1);
    playVideos(pages[current]);
  }

  prev.onclick = function () { show(current - 1); };
  next.onclick = function () { show(current + 1); };
  Array.prototype.forEach.call(document.querySelectorAll('button.again'), function (b) {
    b.onclick = function () { show(0); };
  });

  // Tapping a word marks it, so a grown-up can point at the sounds with the child.
  Array.prototype.forEach.call(document.querySelectorAll('.words'), function (w) {
    w.innerHTML = w.innerHTML.replace(/([A-Za-zÀ-ÿ’']+)(?![^<]*>)/g, '<span>$1</span>');
  });
  document.addEventListener('click', function (e) {
    if (e.target.tagName === 'SPAN' && e.target.parentNode.closest('.words')) {
      e.target.classList.toggle('tapped');
    }
  });

  document.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowRight') show(current + 1);
    if (e.key === 'ArrowLeft') show(current - 1);
  });

  // Outside the app the home button goes back to the first page; the app replaces this handler
  // with its own close message.
  document.getElementById('homebtn').onclick = function () { show(0); };

  document.getElementById('resourcesbtn').onclick = function () { modal.classList.add('open'); };
  // The panel's content is rebuilt by the app, so closing works on any .resourceclose element
  // that is inside it at the time of the click.
  document.addEventListener('click', function (e) {
    if (e.target.closest && e.target.closest('.resourceclose')) modal.classList.remove('open');
  });

  window.replayfunction = function () {
    modal.classList.remove('open');
    show(0);
  };

  show(0);
})();

