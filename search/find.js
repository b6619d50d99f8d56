// The search page of an archive: reads the search files this folder holds (meta.js, and the
// text shards t/NNNN.js on the first search) by classic script elements, which work from a
// disk as from a web server, and lists exactly the postings whose text holds every term.
"use strict";

var Q = (function () {
  // ---- folding: the rules of search/folding.cpp, one for the text and the query ----
  var HALFWIDTH_KANA =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
  var VOICED = "カキクケコサシスセソタチツテトハヒフヘホウ";
  var SEMI_VOICED = "ハヒフヘホ";

  function fold(text) {
    var out = [];
    var last = "";
    for (var i = 0; i < text.length; ) {
      var code = text.codePointAt(i);
      var ch = String.fromCodePoint(code);
      i += ch.length;
      if (code >= 0xff01 && code <= 0xff5e) {
        ch = String.fromCharCode(code - 0xff01 + 0x21);
      } else if (code === 0x3000) {
        ch = " ";
      } else if (code >= 0xff61 && code <= 0xff9f) {
        if ((code === 0xff9e && last && VOICED.indexOf(last) >= 0) ||
            (code === 0xff9f && last && SEMI_VOICED.indexOf(last) >= 0)) {
          var joined = last === "ウ" ? "ヴ" :
            String.fromCharCode(last.charCodeAt(0) + (code === 0xff9e ? 1 : 2));
          out[out.length - 1] = joined;
          last = "";
          continue;
        }
        ch = HALFWIDTH_KANA.charAt(code - 0xff61);
      }
      if (ch >= "A" && ch <= "Z") {
        ch = ch.toLowerCase();
      }
      out.push(ch);
      last = ch;
    }
    return out.join("");
  }

  // ---- the search files ----
  var meta = null;        // {title, files, shard, postings: [[number, file, root, date, sender, title]]}
  var texts = [];         // the bodies, by ordinal, once their shards are in
  var folded = [];        // the folded title, sender and body, by ordinal
  var shardsIn = {};      // shard number: true once its script has called Q.text
  var loadError = null;

  function load(src, done) {
    var script = document.createElement("script");
    script.src = src;
    script.charset = "utf-8";
    script.onload = function () { done(null); };
    script.onerror = function () { done("missing"); };
    document.head.appendChild(script);
  }

  function loadShards(done) {
    var count = Math.ceil(meta.postings.length / meta.shard);
    var next = 0;
    var pending = 0;
    var failed = null;
    function step() {
      while (pending < 4 && next < count && !failed) {
        (function (n) {
          pending++;
          if (shardsIn[n]) { pending--; return; }
          var name = "t/" + ("000" + n).slice(-4) + ".js";
          load(name, function (error) {
            pending--;
            if (!failed && (error || !shardsIn[n])) {
              failed = "検索用のファイル search/" + name + " が" +
                (error ? "見つかりません" : "壊れています") + "。";
            }
            step();
          });
        })(next++);
      }
      if (failed && pending === 0) { done(failed); failed = null; next = count + 1; return; }
      if (next >= count && pending === 0 && !failed) { done(null); }
    }
    step();
  }

  // ---- dates: "YY/MM/DD HH:MM", years before 70 in the 2000s ----
  function dateKey(date) {
    var year = parseInt(date.substr(0, 2), 10);
    return (year < 70 ? 2000 + year : 1900 + year) + "-" + date.substr(3, 2) + "-" +
      date.substr(6, 2) + " " + date.substr(9, 5);
  }

  // ---- searching ----
  function terms(query) {
    return fold(query).split(/\s+/).filter(function (t) { return t.length > 0; });
  }

  function matches(options) {
    var list = [];
    var wanted = terms(options.q);
    var sender = fold(options.sender || "");
    for (var i = 0; i < meta.postings.length; i++) {
      var p = meta.postings[i];
      var f = folded[i];
      if (!f) {
        f = folded[i] = [fold(p[5]), fold(p[4]), fold(texts[i] || "")];
      }
      if (sender && f[1].indexOf(sender) < 0) { continue; }
      var key = dateKey(p[3]);
      if (options.from && key.substr(0, 10) < options.from) { continue; }
      if (options.to && key.substr(0, 10) > options.to) { continue; }
      var all = true;
      for (var t = 0; t < wanted.length && all; t++) {
        all = f[0].indexOf(wanted[t]) >= 0 || (!options.titles && f[2].indexOf(wanted[t]) >= 0);
      }
      if (all && (wanted.length > 0 || sender || options.from || options.to)) {
        list.push(i);
      }
    }
    list.sort(function (a, b) {
      var ka = dateKey(meta.postings[a][3]);
      var kb = dateKey(meta.postings[b][3]);
      var order = ka < kb ? -1 : ka > kb ? 1 : a - b;
      return options.order === "old" ? order : -order;
    });
    return list;
  }

  function search(options, done) {
    if (loadError) { done(loadError); return; }
    if (!meta) { done("検索用のファイル search/meta.js を読み込めませんでした。"); return; }
    // The bodies are needed unless only titles are searched.
    var needsText = !options.titles && terms(options.q).length > 0;
    if (needsText && texts.length < meta.postings.length) {
      loadShards(function (error) {
        if (error) { done(error); return; }
        done(null, matches(options));
      });
      return;
    }
    done(null, matches(options));
  }

  // Loads every text file once; `done` gets an error text or null.
  function ensureText(done) {
    if (loadError) { done(loadError); return; }
    if (!meta) { done("検索用のファイル search/meta.js を読み込めませんでした。"); return; }
    if (texts.length >= meta.postings.length) { done(null); return; }
    loadShards(done);
  }

  return {
    fold: fold,
    ensureText: ensureText,
    terms: terms,
    dateKey: dateKey,
    search: search,
    // Called by meta.js and the text shards.
    meta: function (data) { meta = data; },
    text: function (shard, bodies) {
      for (var k = 0; k < bodies.length; k++) { texts[shard * meta.shard + k] = bodies[k]; }
      shardsIn[shard] = true;
    },
    posting: function (i) { return meta && meta.postings[i]; },
    body: function (i) { return texts[i] || ""; },
    files: function () { return meta ? meta.files : []; },
    loaded: function (error) { loadError = error; },
    load: load,
    size: function () { return meta ? meta.postings.length : 0; },
    title: function () { return meta ? meta.title : ""; }
  };
})();

if (typeof module !== "undefined") {
  module.exports = Q;  // for the tests under node
}

(function () {
  if (typeof document === "undefined") { return; }
  var PAGE = 50;
  var form = document.getElementById("form");
  var status = document.getElementById("status");
  var results = document.getElementById("results");
  var more = document.getElementById("more");
  var shown = [];
  var shownCount = 0;
  var lastTerms = [];

  function say(text, isError) {
    status.textContent = text;
    status.className = isError ? "error" : "";
  }

  // The text with every term's folded match marked; the folding keeps most characters in place,
  // so matches are found on the folded text character by character.
  function marked(text, wanted) {
    var chars = Array.from(text);
    var foldedChars = chars.map(function (c) { return Q.fold(c); });
    var mark = new Array(chars.length).fill(false);
    var joined = foldedChars.join("");
    wanted.forEach(function (term) {
      var from = 0;
      for (;;) {
        var at = joined.indexOf(term, from);
        if (at < 0) { break; }
        // Characters whose folded text covers [at, at + term.length).
        var pos = 0;
        for (var i = 0; i < chars.length; i++) {
          var end = pos + foldedChars[i].length;
          if (end > at && pos < at + term.length) { mark[i] = true; }
          pos = end;
        }
        from = at + Math.max(1, term.length);
      }
    });
    var fragment = document.createDocumentFragment();
    var run = "";
    var inMark = false;
    function flush() {
      if (!run) { return; }
      if (inMark) {
        var m = document.createElement("mark");
        m.textContent = run;
        fragment.appendChild(m);
      } else {
        fragment.appendChild(document.createTextNode(run));
      }
      run = "";
    }
    chars.forEach(function (c, i) {
      if (mark[i] !== inMark) { flush(); inMark = mark[i]; }
      run += c;
    });
    flush();
    return fragment;
  }

  function snippet(body, wanted) {
    var f = Q.fold(body);
    var at = -1;
    wanted.forEach(function (t) {
      var i = f.indexOf(t);
      if (i >= 0 && (at < 0 || i < at)) { at = i; }
    });
    var chars = Array.from(body.replace(/\s+/g, " "));
    var start = Math.max(0, (at < 0 ? 0 : Array.from(f.slice(0, at)).length) - 20);
    var part = chars.slice(start, start + 80).join("");
    return (start > 0 ? "…" : "") + part + (start + 80 < chars.length ? "…" : "");
  }

  // On a narrow screen the archive's pages are too small to read: a result opens the posting
  // and its whole thread here, from the search files' text.
  // In the search frameset the frame is narrow on any screen: there the screen decides.
  function narrow() {
    return window.self === window.top ? window.innerWidth <= 600 : window.screen.width <= 600;
  }

  var reader = document.getElementById("reader");
  var thread = document.getElementById("thread");

  function showReader(ordinal) {
    say("発言を読み込んでいます…");
    Q.ensureText(function (error) {
      if (error) { say(error, true); return; }
      var root = Q.posting(ordinal)[2];
      thread.textContent = "";
      var chosen = null;
      for (var i = 0; i < Q.size(); i++) {
        var p = Q.posting(i);
        if (p[2] !== root) { continue; }
        var article = document.createElement("article");
        var h = document.createElement("h2");
        h.textContent = p[5];
        article.appendChild(h);
        var line = document.createElement("div");
        line.className = "meta";
        line.textContent = ("0000" + p[0]).slice(-5) + "  " + p[4] + "  " + p[3];
        article.appendChild(line);
        var body = document.createElement("div");
        body.className = "body";
        body.textContent = Q.body(i);
        article.appendChild(body);
        var full = document.createElement("a");
        full.href = "../" + Q.files()[p[1]] + "#" + p[0];
        full.textContent = "アーカイブのページで開く";
        article.appendChild(full);
        if (i === ordinal) {
          article.className = "chosen";
          article.tabIndex = -1;
          chosen = article;
        }
        thread.appendChild(article);
      }
      form.hidden = true;
      results.hidden = true;
      more.hidden = true;
      reader.hidden = false;
      say("発言 " + Q.posting(ordinal)[0] + " とそのスレッドを表示しています。");
      if (chosen) {
        chosen.scrollIntoView();
        chosen.focus();
      }
    });
  }

  document.getElementById("back").addEventListener("click", function () {
    reader.hidden = true;
    form.hidden = false;
    results.hidden = false;
    more.hidden = shownCount >= shown.length;
    say(shown.length + " 件の発言が見つかりました。");
  });

  function link(ordinal, number, text, label) {
    var a = document.createElement("a");
    a.href = "../" + Q.files()[Q.posting(ordinal)[1]] + "#" + number;
    a.target = "MES";
    a.textContent = text;
    if (label) { a.setAttribute("aria-label", label); }
    a.addEventListener("click", function (event) {
      if (narrow()) {
        event.preventDefault();
        showReader(ordinal);
      }
    });
    return a;
  }

  // The ordinal of the posting `number` (its first in the log, as the message file's anchor).
  function ordinalOf(number) {
    for (var i = 0; i < Q.size(); i++) {
      if (Q.posting(i)[0] === number) { return i; }
    }
    return -1;
  }

  function showMore() {
    var end = Math.min(shown.length, shownCount + PAGE);
    for (; shownCount < end; shownCount++) {
      var i = shown[shownCount];
      var p = Q.posting(i);
      var li = document.createElement("li");
      var title = document.createElement("div");
      title.className = "title";
      var a = link(i, p[0], "", "発言 " + p[0] + " " + p[5]);
      a.appendChild(marked(p[5], lastTerms));
      title.appendChild(a);
      li.appendChild(title);
      var line = document.createElement("div");
      line.className = "meta";
      line.appendChild(document.createTextNode(
        ("0000" + p[0]).slice(-5) + "  " + p[3] + "  " + p[4] + "  "));
      var root = ordinalOf(p[2]);
      if (root >= 0) {
        line.appendChild(link(root, p[2], "スレッド全体", "発言 " + p[0] + " のスレッドの最初の発言"));
      }
      li.appendChild(line);
      var body = Q.body(i);
      if (body) {
        var s = document.createElement("div");
        s.className = "snippet";
        s.appendChild(marked(snippet(body, lastTerms), lastTerms));
        li.appendChild(s);
      }
      results.appendChild(li);
    }
    more.hidden = shownCount >= shown.length;
  }

  function options() {
    return {
      q: document.getElementById("q").value,
      sender: document.getElementById("sender").value,
      from: document.getElementById("from").value,
      to: document.getElementById("to").value,
      titles: document.getElementById("titles").checked,
      order: document.getElementById("order").value
    };
  }

  function run() {
    var o = options();
    results.textContent = "";
    more.hidden = true;
    say("検索しています…");
    Q.search(o, function (error, list) {
      if (error) { say(error, true); return; }
      shown = list;
      shownCount = 0;
      lastTerms = Q.terms(o.q);
      say(list.length + " 件の発言が見つかりました。");
      showMore();
    });
  }

  form.addEventListener("submit", function (event) {
    event.preventDefault();
    run();
  });
  more.addEventListener("click", function () {
    showMore();
    var items = results.getElementsByTagName("a");
    if (items.length) { items[Math.max(0, items.length - 1)].focus(); }
  });

  // The address may carry a query (?q=...) or name a posting (?n=01234 or #n=01234).
  function fromAddress() {
    var params = new URLSearchParams(location.search || location.hash.replace(/^#/, "?"));
    var n = params.get("n");
    if (n !== null) {
      var i = ordinalOf(parseInt(n, 10));
      if (i < 0) { say("発言 " + n + " はこのアーカイブにありません。", true); return; }
      var a = link(i, Q.posting(i)[0], "発言 " + n);
      results.textContent = "";
      var li = document.createElement("li");
      li.appendChild(a);
      results.appendChild(li);
      say("発言 " + n + " を開きました。");
      if (narrow()) {
        showReader(i);
      } else {
        a.click();
      }
      return;
    }
    ["q", "sender", "from", "to"].forEach(function (name) {
      if (params.get(name) !== null) { document.getElementById(name).value = params.get(name); }
    });
    if (params.get("titles") !== null) { document.getElementById("titles").checked = true; }
    if (params.get("order") === "old") { document.getElementById("order").value = "old"; }
    if (params.get("q") !== null || params.get("sender") !== null) { run(); }
  }

  Q.load("meta.js", function (error) {
    if (error || !Q.size() && !Q.files().length) {
      Q.loaded("検索用のファイル search/meta.js が" + (error ? "見つかりません" : "壊れています") + "。");
      say("検索用のファイル search/meta.js が" + (error ? "見つかりません" : "壊れています") + "。", true);
      return;
    }
    document.title = "検索 - " + Q.title();
    say(Q.size() + " 件の発言を検索できます。");
    document.getElementById("q").focus();
    fromAddress();
  });
})();
