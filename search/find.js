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

  var NEEDS_FOLDING = /[A-Z\u3000\uff01-\uff5e\uff61-\uff9f]/;

  function fold(text) {
    if (!NEEDS_FOLDING.test(text)) { return text; }
    var out = [];
    var last = 0;
    for (var i = 0; i < text.length; i++) {
      var code = text.charCodeAt(i);
      if (code >= 0xff01 && code <= 0xff5e) {
        code = code - 0xff01 + 0x21;
      } else if (code === 0x3000) {
        code = 0x20;
      } else if (code >= 0xff61 && code <= 0xff9f) {
        if ((code === 0xff9e && last && VOICED.indexOf(String.fromCharCode(last)) >= 0) ||
            (code === 0xff9f && last && SEMI_VOICED.indexOf(String.fromCharCode(last)) >= 0)) {
          out[out.length - 1] = last === 0x30a6 ? 0x30f4 : last + (code === 0xff9e ? 1 : 2);
          last = 0;
          continue;
        }
        code = HALFWIDTH_KANA.charCodeAt(code - 0xff61);
      }
      if (code >= 0x41 && code <= 0x5a) {
        code += 0x20;
      }
      out.push(code);
      last = code;
    }
    var parts = [];
    for (var at = 0; at < out.length; at += 8192) {
      parts.push(String.fromCharCode.apply(null, out.slice(at, at + 8192)));
    }
    return parts.join("");
  }

  // ---- the search files ----
  // One archive's search files, or a site's: every room's. A room's postings follow the rooms
  // before it; its message files are named from this folder. Every file is a classic script
  // that hands its data to Q; its load event follows right after it ran, so what it handed
  // over is taken there.
  var meta = null;        // {title, files, postings: [[number, file, root, date, sender, title, room]]}
  var rooms = [];         // {base, shown, shard, index, start, count}
  var texts = [];         // the bodies, by ordinal, once their shards are in
  var when = [];          // each posting's date as a number that sorts (YYYYMMDDhhmm)
  var foldedTitles = [];  // by ordinal, as they are first needed
  var foldedSenders = [];
  var files = {};         // a loaded file's path: true for a text shard, the keys for an index shard
  var lists = {};         // "room/key": the decoded postings of a key
  var handed = null;      // what the script that ran last handed over
  var rows = [];          // the rows of postings meta.js has handed over before its Q.meta
  var loadError = null;
  var siteRooms = null;   // a site's rooms, before their files are read

  var NOT_FOUND = "が見つかりません";
  var DAMAGED = "が壊れています";
  function fileError(room, name, what) {
    return "検索用のファイル " + room.shown + name + " " + what + "。";
  }

  // Runs the script `src`; `done` gets null or "missing", and what the script handed over.
  function load(src, done) {
    var script = document.createElement("script");
    script.src = src;
    script.charset = "utf-8";
    handed = null;
    rows = [];
    script.onload = function () {
      var got = handed;
      handed = null;
      rows = [];
      script.remove();
      done(null, got);
    };
    script.onerror = function () {
      rows = [];
      script.remove();
      done("missing", null);
    };
    document.head.appendChild(script);
  }

  function pad(n, width) {
    var text = String(n);
    while (text.length < width) { text = "0" + text; }
    return text;
  }

  // Loads the files `jobs` ({room, kind: "t" or "i", n}) that are not in yet, a few at a time;
  // `done` gets the first error text or null.
  function need(jobs, done) {
    var todo = jobs.filter(function (job) { return !files[jobPath(job)]; });
    var next = 0;
    var running = 0;
    var failed = null;
    function jobPath(job) {
      return rooms[job.room].base + job.kind + "/" + pad(job.n, job.kind === "t" ? 4 : 3) + ".js";
    }
    function start() {
      while (running < 16 && next < todo.length && !failed) {
        run(todo[next++]);
      }
      if (running === 0) { done(failed); }
    }
    function run(job) {
      var path = jobPath(job);
      var room = rooms[job.room];
      var name = job.kind + "/" + pad(job.n, job.kind === "t" ? 4 : 3) + ".js";
      running++;
      load(path, function (error, got) {
        running--;
        if (files[path]) {
          // Asked for twice in one list: the first took it.
        } else if (error) {
          failed = failed || fileError(room, name, NOT_FOUND);
        } else if (!got || got.kind !== job.kind || got.n !== job.n) {
          failed = failed || fileError(room, name, DAMAGED);
        } else if (job.kind === "t") {
          for (var k = 0; k < got.data.length; k++) {
            texts[room.start + job.n * room.shard + k] = got.data[k];
          }
          files[path] = true;
        } else {
          files[path] = got.data;
        }
        start();
      });
    }
    start();
  }

  function indexOf(room, n) {
    return files[rooms[room].base + "i/" + pad(n, 3) + ".js"];
  }

  // A room's meta.js: its postings join the list, its files named from this folder.
  function addRoom(data, base, shown, filesBase) {
    var start = meta.postings.length;
    var fileOffset = meta.files.length;
    data.files.forEach(function (f) { meta.files.push(filesBase + f); });
    data.postings.forEach(function (p) {
      meta.postings.push([p[0], p[1] + fileOffset, p[2], p[3], p[4], p[5], rooms.length]);
      var d = p[3];
      var year = parseInt(d.substr(0, 2), 10);
      when.push(((year < 70 ? 2000 + year : 1900 + year) * 10000 +
        parseInt(d.substr(3, 2), 10) * 100 + parseInt(d.substr(6, 2), 10)) * 10000 +
        parseInt(d.substr(9, 2), 10) * 100 + parseInt(d.substr(12, 2), 10));
    });
    rooms.push({ base: base, shown: shown, shard: data.shard, index: data.index || 0,
                 start: start, count: data.postings.length });
  }

  function isMeta(data) {
    return data && data.kind === "meta" && data.data && Array.isArray(data.data.postings) &&
      Array.isArray(data.data.files) && data.data.shard > 0 && data.data.index > 0 &&
      (data.data.count === undefined || data.data.count === data.data.postings.length);
  }

  // meta.js's last call: its rows, handed over before it, become its postings (a meta.js that
  // holds them itself keeps its own). A row list that is not a list leaves it without any.
  function takeMeta(data) {
    if (data && typeof data === "object" && data.postings === undefined) {
      var all = [];
      for (var i = 0; i < rows.length; i++) {
        if (!Array.isArray(rows[i])) { all = undefined; break; }
        for (var k = 0; k < rows[i].length; k++) { all.push(rows[i][k]); }
      }
      data.postings = all;
    }
    rows = [];
    handed = { kind: "meta", data: data };
  }

  // Reads meta.js here and, for a site, every room's; `done` gets an error text or null.
  function loadMeta(done) {
    load("meta.js", function (error, got) {
      var here = { shown: "search/" };
      if (error) { done(fileError(here, "meta.js", NOT_FOUND)); return; }
      if (isMeta(got)) {
        meta = { title: got.data.title, files: [], postings: [] };
        addRoom(got.data, "", "search/", "../");
        done(null);
        return;
      }
      if (!got || got.kind !== "site") { done(fileError(here, "meta.js", DAMAGED)); return; }
      siteRooms = got.data;
      meta = { title: siteRooms.title, files: [], postings: [] };
      var r = 0;
      (function nextRoom() {
        if (r >= siteRooms.rooms.length) { done(null); return; }
        var room = siteRooms.rooms[r++];
        var base = "../" + room.path + "search/";
        var shown = { shown: room.path + "search/" };
        load(base + "meta.js", function (roomError, roomData) {
          if (roomError || !isMeta(roomData)) {
            done(fileError(shown, "meta.js", roomError ? NOT_FOUND : DAMAGED));
            return;
          }
          addRoom(roomData.data, base, shown.shown, "../" + room.path);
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

  // ---- the index ----
  var DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  var DIGIT = new Int8Array(128).fill(-1);
  for (var d = 0; d < DIGITS.length; d++) { DIGIT[DIGITS.charCodeAt(d)] = d; }

  // A key's postings: the ordinals in the room, ascending; null if the text is damaged.
  function decode(text, count) {
    var out = new Int32Array(text.length);
    var n = 0;
    var value = -1;
    var gap = 0;
    var scale = 1;
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      var digit = c < 128 ? DIGIT[c] : -1;
      if (digit < 0) { return null; }
      gap += (digit & 31) * scale;
      if (digit & 32) {
        scale *= 32;
        if (scale > 1 << 30) { return null; }
        continue;
      }
      value += gap;
      if (gap < 1 || value >= count) { return null; }
      out[n++] = value;
      gap = 0;
      scale = 1;
    }
    return scale === 1 ? out.subarray(0, n) : null;
  }

  function intersect(a, b) {
    var out = new Int32Array(Math.min(a.length, b.length));
    var n = 0;
    for (var i = 0, j = 0; i < a.length && j < b.length;) {
      if (a[i] < b[j]) { i++; } else if (a[i] > b[j]) { j++; } else { out[n++] = a[i]; i++; j++; }
    }
    return out.subarray(0, n);
  }

  // A term's characters and what the index holds for it: a pair of neighbouring characters is a
  // key; one character alone is every key that starts with it (a run's end is the character
  // and a space).
  function keysOf(term) {
    var chars = Array.from(term);
    if (chars.length === 1) { return { first: chars, pairs: [] }; }
    var pairs = [];
    for (var i = 0; i + 1 < chars.length; i++) { pairs.push(chars[i] + chars[i + 1]); }
    return { first: [], pairs: pairs };
  }

  function shardOf(room, key) {
    return key.codePointAt(0) % rooms[room].index;
  }

  // The postings of room `room` whose keys hold every term: exact for terms of one or two
  // characters, candidates for longer ones. Null and `error` set if a list is damaged.
  function roomCandidates(room, wanted, error) {
    var count = rooms[room].count;
    var sets = [];
    for (var t = 0; t < wanted.length; t++) {
      var keys = keysOf(wanted[t]);
      if (keys.first.length) {
        var ch = keys.first[0];
        var shard = indexOf(room, shardOf(room, ch));
        var mark = new Uint8Array(count);
        var total = 0;
        for (var key in shard) {
          if (key.codePointAt(0) !== ch.codePointAt(0)) { continue; }
          var got = list(room, key, shard, error);
          if (!got) { return null; }
          for (var g = 0; g < got.length; g++) { total += mark[got[g]] ? 0 : 1; mark[got[g]] = 1; }
        }
        var union = new Int32Array(total);
        for (var i = 0, n = 0; i < count; i++) { if (mark[i]) { union[n++] = i; } }
        sets.push(union);
      }
      for (var p = 0; p < keys.pairs.length; p++) {
        var pairShard = indexOf(room, shardOf(room, keys.pairs[p]));
        if (!Object.prototype.hasOwnProperty.call(pairShard, keys.pairs[p])) { return new Int32Array(0); }
        var pair = list(room, keys.pairs[p], pairShard, error);
        if (!pair) { return null; }
        sets.push(pair);
      }
    }
    sets.sort(function (a, b) { return a.length - b.length; });
    var result = sets[0];
    for (var s = 1; s < sets.length && result.length; s++) { result = intersect(result, sets[s]); }
    return result;
  }

  function list(room, key, shard, error) {
    var name = room + "/" + key;
    if (!lists[name]) {
      var text = shard[key];
      lists[name] = typeof text === "string" ? decode(text, rooms[room].count) : null;
      if (!lists[name]) {
        error.text = fileError(rooms[room], "i/" + pad(shardOf(room, key), 3) + ".js", DAMAGED);
        delete lists[name];
        return null;
      }
    }
    return lists[name];
  }

  // ---- searching ----
  function terms(query) {
    return fold(query).split(/\s+/).filter(function (t) { return t.length > 0; });
  }

  function foldedTitle(i) {
    if (foldedTitles[i] === undefined) { foldedTitles[i] = fold(meta.postings[i][5]); }
    return foldedTitles[i];
  }

  function passesFilters(i, options, sender) {
    if (sender) {
      if (foldedSenders[i] === undefined) { foldedSenders[i] = fold(meta.postings[i][4]); }
      if (foldedSenders[i].indexOf(sender) < 0) { return false; }
    }
    var day = Math.floor(when[i] / 10000);
    if (options.from && day < parseInt(options.from.replace(/-/g, ""), 10)) { return false; }
    if (options.to && day > parseInt(options.to.replace(/-/g, ""), 10)) { return false; }
    return true;
  }

  // Every term in the posting's folded title or body (its text shard is in).
  function holds(i, wanted, titlesOnly) {
    var title = foldedTitle(i);
    var body = null;
    for (var t = 0; t < wanted.length; t++) {
      if (title.indexOf(wanted[t]) >= 0) { continue; }
      if (titlesOnly) { return false; }
      if (body === null) { body = fold(texts[i] || ""); }
      if (body.indexOf(wanted[t]) < 0) { return false; }
    }
    return true;
  }

  function textJob(i) {
    var room = rooms[meta.postings[i][6]];
    return { room: meta.postings[i][6], kind: "t", n: Math.floor((i - room.start) / room.shard) };
  }

  // Opens a search: `done` gets an error text, or the cursor over its candidates, newest or
  // oldest first. The cursor's `found` grows as fill() checks candidates against the text;
  // `exact` says the candidates are the results already.
  function open(options, done) {
    if (loadError) { done(loadError); return; }
    if (!meta) { done(fileError({ shown: "search/" }, "meta.js", NOT_FOUND)); return; }
    var wanted = terms(options.q);
    var sender = fold(options.sender || "");
    if (!wanted.length && !sender && !options.from && !options.to) {
      done(null, { list: [], found: [], checked: 0, exact: true, wanted: wanted });
      return;
    }
    var candidates = [];
    var exact = true;
    function finish() {
      candidates = candidates.filter(function (i) { return passesFilters(i, options, sender); });
      candidates.sort(function (a, b) {
        var order = when[a] - when[b] || a - b;
        return options.order === "old" ? order : -order;
      });
      done(null, { list: candidates, found: exact ? candidates : [], checked: exact ? candidates.length : 0,
                   exact: exact, wanted: wanted, titles: options.titles });
    }
    if (!wanted.length || options.titles) {
      // The titles are all in meta.js.
      for (var i = 0; i < meta.postings.length; i++) {
        if (holds(i, wanted, true)) { candidates.push(i); }
      }
      finish();
      return;
    }
    exact = wanted.every(function (t) { return Array.from(t).length <= 2; });
    var jobs = [];
    rooms.forEach(function (room, r) {
      wanted.forEach(function (t) {
        var keys = keysOf(t);
        keys.first.concat(keys.pairs).forEach(function (key) {
          jobs.push({ room: r, kind: "i", n: shardOf(r, key) });
        });
      });
    });
    need(jobs, function (error) {
      if (error) { done(error); return; }
      var damaged = {};
      for (var r = 0; r < rooms.length; r++) {
        var found = roomCandidates(r, wanted, damaged);
        if (!found) { done(damaged.text); return; }
        for (var k = 0; k < found.length; k++) { candidates.push(rooms[r].start + found[k]); }
      }
      finish();
    });
  }

  // Checks the cursor's candidates until `want` results are found or none is left, and loads
  // the text of the first `want` results; `done` gets an error text or null.
  function fill(cursor, want, done) {
    function textsOf(list, from, to, then) {
      var jobs = [];
      for (var i = from; i < Math.min(to, list.length); i++) { jobs.push(textJob(list[i])); }
      need(jobs, then);
    }
    (function step() {
      if (cursor.stale) { return; }
      if (cursor.found.length >= want || cursor.checked >= cursor.list.length) {
        textsOf(cursor.found, 0, want, done);
        return;
      }
      var batch = Math.min(400, Math.max(20, Math.ceil((want - cursor.found.length) * 1.5)));
      var from = cursor.checked;
      var to = Math.min(cursor.list.length, from + batch);
      textsOf(cursor.list, from, to, function (error) {
        if (error) { done(error); return; }
        for (var i = from; i < to; i++) {
          if (holds(cursor.list[i], cursor.wanted, cursor.titles)) { cursor.found.push(cursor.list[i]); }
        }
        cursor.checked = to;
        step();
      });
    })();
  }

  // Every result of a search, checked: `done` gets an error text or the ordinals.
  function search(options, done) {
    open(options, function (error, cursor) {
      if (error) { done(error); return; }
      if (cursor.exact) { done(null, cursor.list.slice()); return; }
      fill(cursor, Infinity, function (fillError) {
        done(fillError, fillError ? undefined : cursor.found.slice());
      });
    });
  }

  // The postings of the thread of posting `ordinal`, in log order, with their texts loaded.
  function thread(ordinal, done) {
    var root = meta.postings[ordinal][2];
    var room = meta.postings[ordinal][6];
    var members = [];
    var r = rooms[room];
    for (var i = r.start; i < r.start + r.count; i++) {
      if (meta.postings[i][2] === root) { members.push(i); }
    }
    need(members.map(textJob), function (error) { done(error, members); });
  }

  return {
    fold: fold,
    loadMeta: loadMeta,
    ordinalIn: ordinalIn,
    terms: terms,
    dateKey: dateKey,
    keysOf: keysOf,
    decode: decode,
    open: open,
    fill: fill,
    search: search,
    thread: thread,
    // Called by meta.js (a room's Q.rows and Q.meta, a site's Q.site) and the shards.
    rows: function (data) { rows.push(data); },
    meta: takeMeta,
    site: function (data) { handed = { kind: "site", data: data }; },
    text: function (n, data) { handed = { kind: "t", n: n, data: Array.isArray(data) ? data : [] }; },
    index: function (n, data) { handed = { kind: "i", n: n, data: data && typeof data === "object" ? data : {} }; },
    posting: function (i) { return meta && meta.postings[i]; },
    body: function (i) { return texts[i] || ""; },
    files: function () { return meta ? meta.files : []; },
    loaded: function (error) { loadError = error; },
    size: function () { return meta ? meta.postings.length : 0; },
    title: function () { return meta ? meta.title : ""; }
  };
})();

if (typeof module !== "undefined") {
  module.exports = Q;  // for the tests under node
}

(function () {
  if (typeof document === "undefined") { return; }
  var PAGE = 20;
  var form = document.getElementById("form");
  var status = document.getElementById("status");
  var results = document.getElementById("results");
  var more = document.getElementById("more");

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
    Q.thread(ordinal, function (error, members) {
      if (error) { say(error, true); return; }
      thread.textContent = "";
      var chosen = null;
      members.forEach(function (i) {
        var p = Q.posting(i);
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
      });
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
    more.hidden = !hasMore();
    say(countText());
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

  // The search in hand: its cursor (see Q.open), how many results are shown, its terms.
  var cursor = null;
  var shownCount = 0;
  var lastTerms = [];

  function hasMore() {
    return cursor !== null &&
      (shownCount < cursor.found.length || cursor.checked < cursor.list.length);
  }

  // The count as far as it is known: candidates not yet checked against the text may still
  // drop out.
  function countText() {
    if (cursor.checked >= cursor.list.length) {
      return cursor.found.length + " 件の発言が見つかりました。";
    }
    return cursor.found.length + " 件以上の発言が見つかりました（残り " +
      (cursor.list.length - cursor.checked) + " 件の候補を確認しています）。";
  }

  // Shows the next page of results, checking as many candidates as that needs; `done` after.
  function showMore(done) {
    var mine = cursor;
    Q.fill(mine, shownCount + PAGE, function (error) {
      if (mine !== cursor) { return; }
      if (error) { say(error, true); return; }
      var end = Math.min(mine.found.length, shownCount + PAGE);
      for (; shownCount < end; shownCount++) {
        results.appendChild(resultItem(mine.found[shownCount]));
      }
      more.hidden = !hasMore();
      if (done) { done(); }
    });
  }

  function resultItem(i) {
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
    return li;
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
    if (cursor) { cursor.stale = true; }
    cursor = null;
    shownCount = 0;
    say("検索しています…");
    Q.open(o, function (error, opened) {
      if (error) { say(error, true); return; }
      cursor = opened;
      lastTerms = Q.terms(o.q);
      showMore(function () {
        say(countText());
        if (cursor.checked < cursor.list.length) {
          // The rest is checked behind the page shown, for the count.
          var mine = cursor;
          Q.fill(mine, Infinity, function (error) {
            if (mine !== cursor) { return; }
            if (error) { say(error, true); return; }
            more.hidden = !hasMore();
            say(countText());
          });
        }
      });
    });
  }

  form.addEventListener("submit", function (event) {
    event.preventDefault();
    run();
  });
  more.addEventListener("click", function () {
    var first = shownCount;
    showMore(function () {
      // The first new result takes the focus, so a keyboard goes on where the list grew.
      var item = results.children[first];
      var a = item && item.getElementsByTagName("a")[0];
      if (a) { a.focus(); }
    });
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
