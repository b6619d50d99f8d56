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
  // One archive's search files, or a site's: every room's, read one room after the other. A
  // room's postings follow the rooms before it; its message files are named from this folder.
  var meta = null;        // {title, files, postings: [[number, file, root, date, sender, title]]}
  var rooms = [];         // {base, shard, start, count}: where a room's files are, its postings
  var loading = null;     // the room whose files are being read
  var texts = [];         // the bodies, by ordinal, once their shards are in
  var folded = [];        // the folded title, sender and body, by ordinal
  var shardsIn = {};      // "room/shard": true once its script has called Q.text
  var loadError = null;
  var siteRooms = null;   // a site's rooms, before their files are read

  function load(src, done) {
    var script = document.createElement("script");
    script.src = src;
    script.charset = "utf-8";
    script.onload = function () { done(null); };
    script.onerror = function () { done("missing"); };
    document.head.appendChild(script);
  }

  function shardName(room, n) {
    return rooms[room].base + "t/" + ("000" + n).slice(-4) + ".js";
  }

  // The text files of every room, one room after the other, a few at a time.
  function loadShards(done) {
    var jobs = [];
    rooms.forEach(function (room, r) {
      for (var n = 0; n * room.shard < room.count; n++) {
        if (!shardsIn[r + "/" + n]) { jobs.push([r, n]); }
      }
    });
    var next = 0;
    var failed = null;
    function step() {
      if (failed) { done(failed); return; }
      if (next >= jobs.length) { done(null); return; }
      var job = jobs[next++];
      loading = job[0];
      load(shardName(job[0], job[1]), function (error) {
        if (error || !shardsIn[job[0] + "/" + job[1]]) {
          failed = "検索用のファイル " + shardName(job[0], job[1]) + " が" +
            (error ? "見つかりません" : "壊れています") + "。";
        }
        step();
      });
    }
    step();
  }

  // A room's meta.js: its postings join the list, its files named from this folder.
  function addRoom(data, base, filesBase) {
    var start = meta.postings.length;
    var fileOffset = meta.files.length;
    data.files.forEach(function (f) { meta.files.push(filesBase + f); });
    data.postings.forEach(function (p) {
      meta.postings.push([p[0], p[1] + fileOffset, p[2], p[3], p[4], p[5], rooms.length]);
    });
    rooms.push({ base: base, shard: data.shard, start: start, count: data.postings.length });
  }

  // Reads meta.js here and, for a site, every room's; `done` gets an error text or null.
  function loadMeta(done) {
    var single = null;
    Q.meta = function (data) { single = data; };
    load("meta.js", function (error) {
      if (error) { done("検索用のファイル search/meta.js が見つかりません。"); return; }
      if (single) {
        meta = { title: single.title, files: [], postings: [] };
        addRoom(single, "", "../");
        done(null);
        return;
      }
      if (!siteRooms) { done("検索用のファイル search/meta.js が壊れています。"); return; }
      meta = { title: siteRooms.title, files: [], postings: [] };
      var r = 0;
      (function nextRoom() {
        if (r >= siteRooms.rooms.length) { done(null); return; }
        var room = siteRooms.rooms[r++];
        var base = "../" + room.path + "search/";
        single = null;
        load(base + "meta.js", function (roomError) {
          if (roomError || !single) {
            done("検索用のファイル " + base + "meta.js が" +
              (roomError ? "見つかりません" : "壊れています") + "。");
            return;
          }
          addRoom(single, base, "../" + room.path);
          nextRoom();
        });
      })();
    });
  }

  // The ordinal of the posting `number` in the room of posting `near` (its first there, as
  // the message file's anchor).
  function ordinalIn(number, near) {
    var room = rooms[meta.postings[near][6]];
    for (var i = room.start; i < room.start + room.count; i++) {
      if (meta.postings[i][0] === number) { return i; }
    }
    return -1;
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
    if (needsText) {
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
    loadShards(done);
  }

  return {
    fold: fold,
    ensureText: ensureText,
    loadMeta: loadMeta,
    ordinalIn: ordinalIn,
    terms: terms,
    dateKey: dateKey,
    search: search,
    // Called by meta.js (a room's Q.meta, a site's Q.site) and the text shards.
    meta: function () {},
    site: function (data) { siteRooms = data; },
    text: function (shard, bodies) {
      var room = rooms[loading];
      for (var k = 0; k < bodies.length; k++) {
        texts[room.start + shard * room.shard + k] = bodies[k];
      }
      shardsIn[loading + "/" + shard] = true;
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
      var room = Q.posting(ordinal)[6];
      thread.textContent = "";
      var chosen = null;
      for (var i = 0; i < Q.size(); i++) {
        var p = Q.posting(i);
        if (p[2] !== root || p[6] !== room) { continue; }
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
        full.href = Q.files()[p[1]] + "#" + p[0];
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
    a.href = Q.files()[Q.posting(ordinal)[1]] + "#" + number;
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
      var root = Q.ordinalIn(p[2], i);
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

  Q.loadMeta(function (error) {
    if (error) {
      Q.loaded(error);
      say(error, true);
      return;
    }
    document.title = "検索 - " + Q.title();
    say(Q.size() + " 件の発言を検索できます。");
    document.getElementById("q").focus();
    fromAddress();
  });
})();
