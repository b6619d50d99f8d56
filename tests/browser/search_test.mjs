// Searches archives converted with --search in headless Chromium, as a reader does, and checks
// that the search is exact and complete: for queries sampled from the log's own titles, bodies
// and senders (1 to 6 characters; kana, kanji, ASCII, and the fullwidth and halfwidth forms of
// them), the page finds exactly the postings whose text holds every term, as a brute-force
// search over the decoded log finds them. Over file:// in every message mode, and over a
// loopback web server that labels .js as charset=utf-8. A result opens its posting at its
// anchor in the message frame.
//
//   node search_test.mjs WORK [SCREENSHOT-PREFIX]
//
// WORK holds room.log and the archives archive/m0 .. archive/m3. Exits 1 if a check failed.
// A missing or damaged text or index file is said in the page.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const require = createRequire(import.meta.url);
const here = path.dirname(new URL(import.meta.url).pathname);
const Q = require(path.join(here, '..', '..', 'search', 'find.js'));

const [work, shotPrefix] = process.argv.slice(2);
if (!work) {
  console.error('usage: node search_test.mjs WORK [SCREENSHOT-PREFIX]');
  process.exit(2);
}
const failures = [];
function Check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// ---- the page's folding holds to the cases the C++ folding is held to ----
for (const line of fs.readFileSync(path.join(here, '..', 'search', 'folding_cases.tsv'), 'utf8')
  .split('\n')) {
  if (!line || line.startsWith('#')) continue;
  const [text, folded] = line.split('\t');
  Check(Q.fold(text) === folded, `find.js folds "${text}" to "${Q.fold(text)}", not "${folded}"`);
}

// ---- the log, decoded and cut into postings by the archive's own rules ----
const kHeader = /^\d{5} \d\d\/\d\d\/\d\d \d\d:\d\d /;
function Postings(file) {
  const text = new TextDecoder('shift_jis').decode(fs.readFileSync(file));
  const lines = text.split(/\r?\n/);
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  const postings = [];
  let current = null;
  for (const line of lines) {
    if (kHeader.test(line) && (!current || parseInt(line.slice(0, 5), 10) >= current.number)) {
      current = {
        number: parseInt(line.slice(0, 5), 10),
        date: line.slice(6, 20),
        sender: line.slice(21, 40).replace(/ +$/, ''),
        title: line.slice(40),
        body: '',
      };
      postings.push(current);
    } else if (current) {
      current.body += line + '\n';
    }
  }
  return postings;
}

// Every term in the folded title or body.
function BruteForce(postings, query) {
  const terms = Q.terms(query);
  const found = [];
  for (const p of postings) {
    const title = Q.fold(p.title);
    const body = Q.fold(p.body);
    if (terms.every((t) => title.includes(t) || body.includes(t))) found.push(p.number);
  }
  return found.sort((a, b) => a - b);
}

// ---- sampled queries ----
let seed = 12345;
function Random(n) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed % n;
}
function Piece(text, length) {
  const chars = Array.from(text.replace(/\s+/g, ''));
  if (chars.length === 0) return '';
  const start = Random(Math.max(1, chars.length - length));
  return chars.slice(start, start + length).join('');
}
const kHalfwidth = '｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ';
const kFullwidth = '。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜';
// The same text typed another way: ASCII as fullwidth, katakana as halfwidth where it can be.
function Retyped(text) {
  return Array.from(text).map((c) => {
    const code = c.codePointAt(0);
    if (code >= 0x21 && code <= 0x7e && Random(2)) return String.fromCodePoint(code - 0x21 + 0xff01);
    const k = kFullwidth.indexOf(c);
    if (k >= 0 && k < 0x3d && Random(2)) return kHalfwidth[k];
    return c;
  }).join('');
}
function Queries(postings, count) {
  const queries = [];
  while (queries.length < count) {
    const p = postings[Random(postings.length)];
    const kind = Random(5);
    const length = 1 + Random(6);
    let q;
    if (kind === 0) q = Piece(p.title, length);
    else if (kind === 1) q = Piece(p.sender, Math.min(length, 4));
    else if (kind === 2) q = Piece(p.body, length) + ' ' + Piece(p.title, 2);
    else if (kind === 3) q = Retyped(Piece(p.body, length));
    else q = Piece(p.body, length);
    if (Q.terms(q).length) queries.push(q);
  }
  return queries;
}

// What the page finds for `query`: the posting numbers of every result, through the page's
// own search.
function PageSearch(frame, query) {
  return frame.evaluate((q) => new Promise((resolve) => {
    Q.search({ q, sender: '', from: '', to: '', titles: false, order: 'old' }, (error, list) => {
      resolve(error ? { error } : { numbers: list.map((i) => Q.posting(i)[0]).sort((a, b) => a - b) });
    });
  }), query);
}

function Same(a, b) {
  return a.length === b.length && a.every((x, i) => x === b[i]);
}

// A loopback server for WORK, labelling .js as UTF-8 as many servers do.
function Serve(root) {
  const server = http.createServer((request, response) => {
    const file = path.join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = file.endsWith('.js') ? 'text/javascript; charset=utf-8'
      : file.endsWith('.gif') ? 'image/gif' : 'text/html';
    response.writeHead(200, { 'Content-Type': type });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const browser = await chromium.launch({
  executablePath: process.env.QUORVAN_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--no-first-run', '--disable-sync'],
});
try {
  const postings = Postings(path.join(work, 'room.log'));
  Check(postings.length > 1000, `the generated log has ${postings.length} postings`);
  const page = await browser.newPage();
  const server = await Serve(work);
  const base = `http://127.0.0.1:${server.address().port}`;
  for (const mode of [0, 1, 2, 3]) {
    const archive = path.join(work, 'archive', `m${mode}`);
    const where = [pathToFileURL(path.join(archive, 'search', 'find.html')).href];
    where.push(`${base}/archive/m${mode}/search/find.html`);
    for (const url of where) {
      await page.goto(url);
      await page.waitForFunction(() => /件の発言を検索できます/.test(
        document.getElementById('status').textContent), null, { timeout: 20000 });
      const queries = Queries(postings, 200);
      let wrong = 0;
      const started = Date.now();
      for (const q of queries) {
        const found = await PageSearch(page, q);
        const expected = BruteForce(postings, q);
        if (!Check(!found.error && Same(found.numbers, expected),
                   `mode ${mode} ${url.slice(0, 4)}: "${q}" found ${found.error ||
                     found.numbers.length} postings, expected ${expected.length}`)) {
          if (++wrong > 5) break;
        }
      }
      console.log(`mode ${mode} ${url.slice(0, 4)}: ${queries.length} queries in ` +
                  `${Date.now() - started} ms`);
    }
  }

  // A site's search reads every room's files: the postings of both rooms, each in its room.
  {
    const repoLog = path.join(here, '..', '..', 'examples', 'sample.log');
    const byRoom = [postings, Postings(repoLog)];
    await page.goto(pathToFileURL(path.join(work, 'site', 'search', 'find.html')).href);
    await page.waitForFunction(() => /件の発言を検索できます/.test(
      document.getElementById('status').textContent), null, { timeout: 20000 });
    const total = await page.evaluate(() => Q.size());
    Check(total === byRoom[0].length + byRoom[1].length, `the site searches ${total} postings`);
    const queries = Queries(postings, 20).concat(Queries(byRoom[1], 20));
    for (const q of queries) {
      const found = await page.evaluate((query) => new Promise((resolve) => {
        Q.search({ q: query, sender: '', from: '', to: '', titles: false, order: 'old' },
          (error, list) => resolve(error ? { error } : {
            keys: list.map((i) => Q.posting(i)[6] + ':' + Q.posting(i)[0]).sort(),
            files: list.map((i) => Q.files()[Q.posting(i)[1]]),
          }));
      }), q);
      const expected = [0, 1].flatMap((r) => BruteForce(byRoom[r], q).map((n) => r + ':' + n))
        .sort();
      Check(!found.error && Same(found.keys, expected),
            `site: "${q}" found ${found.error || found.keys.length}, expected ${expected.length}`);
      Check(!found.files || found.files.every((f) => /^\.\.\/G\/[12]\/x\d{5}\.html$/.test(f)),
            `site: "${q}" links into the rooms' folders`);
    }
  }

  // A result opens its posting at its anchor in the message frame, in the search frameset.
  const archive = path.join(work, 'archive', 'm1');
  const query = Piece(postings[postings.length - 7].title, 3);
  await page.goto(pathToFileURL(path.join(archive, 'search.html')).href +
                  '?q=' + encodeURIComponent(query));
  const find = page.frame({ name: 'FIND' });
  await find.waitForFunction(() => /件の発言が見つかりました/.test(
    document.getElementById('status').textContent), null, { timeout: 20000 });
  const link = await find.$('#results li .title a');
  if (Check(link !== null, `a result for "${query}" in search.html?q=`)) {
    const href = await link.getAttribute('href');
    await link.click();
    const mes = page.frame({ name: 'MES' });
    await mes.waitForURL((u) => u.href.endsWith(href.replace('../', '')), { timeout: 10000 });
    const anchor = href.split('#')[1];
    const top = await mes.evaluate((name) => {
      const a = document.querySelector(`a[name="${name}"]`);
      return a ? Math.round(a.getBoundingClientRect().top) : null;
    }, anchor);
    Check(top !== null && Math.abs(top) < 40, `the anchor ${anchor} at the top of MES (${top})`);
  }
  if (shotPrefix) {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.screenshot({ path: `${shotPrefix}-wide.png` });
  }

  // A missing or damaged file is said in the page, never a hang: a text file a result needs,
  // and the index file a query needs.
  const said = async (url) => {
    await page.goto(url);
    return page.waitForFunction(() => {
      const s = document.getElementById('status');
      return s.className === 'error' && s.textContent;
    }, null, { timeout: 20000 }).then((h) => h.jsonValue()).catch(() => null);
  };
  const findUrl = pathToFileURL(path.join(archive, 'search', 'find.html')).href;
  const inShard3 = postings[3 * 800 + 100];
  const textFile = path.join(archive, 'search', 't', '0003.js');
  fs.renameSync(textFile, path.join(work, 'gone.js'));
  let message = await said(`${findUrl}?q=${encodeURIComponent(Piece(inShard3.title, 2))}` +
                           `&sender=${encodeURIComponent(inShard3.sender)}`);
  Check(message && message.includes('search/t/0003.js') && message.includes('見つかりません'),
        `a missing text file is said (${message})`);
  fs.renameSync(path.join(work, 'gone.js'), textFile);
  const term = Piece(postings[5].body, 3);
  const indexFile = path.join(archive, 'search', 'i',
                              String(term.codePointAt(0) % 256).padStart(3, '0') + '.js');
  const indexBytes = fs.readFileSync(indexFile);
  for (const [damage, expected] of [
    [() => fs.writeFileSync(indexFile, indexBytes.subarray(0, indexBytes.length / 2)), '壊れています'],
    [() => fs.writeFileSync(indexFile, String(indexBytes).replace(/:"[A-Za-z0-9+/]/g, ':"*')),
     '壊れています'],
    [() => fs.unlinkSync(indexFile), '見つかりません'],
  ]) {
    damage();
    message = await said(`${findUrl}?q=${encodeURIComponent(term)}`);
    Check(message && message.includes(path.basename(indexFile)) && message.includes(expected),
          `a damaged or missing index file is said (${message})`);
  }
  fs.writeFileSync(indexFile, indexBytes);
  // meta.js is written a batch of rows at a time and whole only with its last line: one cut
  // before that line, or one that lost a batch of rows, is damaged, never a shorter list.
  const metaFile = path.join(archive, 'search', 'meta.js');
  const metaText = fs.readFileSync(metaFile, 'utf8');
  const metaLast = metaText.lastIndexOf('Q.meta(');
  const firstRows = metaText.indexOf('Q.rows(');
  const secondRows = metaText.indexOf('Q.rows(', firstRows + 1);
  Check(firstRows === 0 && secondRows > 0 && metaLast > secondRows, 'meta.js holds rows, then its end');
  for (const [what, damaged] of [
    ['cut before its end', metaText.slice(0, metaLast)],
    ['without a batch of rows', metaText.slice(0, firstRows) + metaText.slice(secondRows)],
  ]) {
    fs.writeFileSync(metaFile, damaged);
    message = await said(`${findUrl}?q=${encodeURIComponent(term)}`);
    Check(message && message.includes('meta.js') && message.includes('壊れています'),
          `a meta.js ${what} is said to be damaged (${message})`);
  }
  fs.writeFileSync(metaFile, metaText);

  // On a phone-sized screen a result opens the posting and its thread in the page, readable
  // without zooming.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto(pathToFileURL(path.join(archive, 'search', 'find.html')).href + '?q=' +
                  encodeURIComponent(query));
  await page.waitForFunction(() => /件の発言が見つかりました/.test(
    document.getElementById('status').textContent), null, { timeout: 20000 });
  if (shotPrefix) await page.screenshot({ path: `${shotPrefix}-phone.png` });
  const first = await page.$('#results li .title a');
  const number = parseInt((await first.getAttribute('href')).split('#')[1], 10);
  await first.click();
  await page.waitForSelector('#reader:not([hidden]) article.chosen', { timeout: 20000 });
  const shown = await page.evaluate(() => {
    const chosen = document.querySelector('#reader article.chosen');
    const body = chosen.querySelector('.body');
    return {
      body: body.textContent,
      size: parseFloat(getComputedStyle(body).fontSize),
      articles: document.querySelectorAll('#reader article').length,
    };
  });
  const posting = postings.find((p) => p.number === number);
  Check(posting && shown.body === posting.body, `the reader shows posting ${number}'s text`);
  Check(shown.size >= 14, `the reader's text is readable on a phone (${shown.size} px)`);
  Check(shown.articles >= 1, `the reader shows the thread (${shown.articles} postings)`);
  if (shotPrefix) await page.screenshot({ path: `${shotPrefix}-phone-reader.png` });
  server.close();
} finally {
  await browser.close();
}
for (const failure of failures) console.error(`FAIL ${failure}`);
if (failures.length === 0) console.log('search finds exactly what the log holds, from a disk and a server');
process.exit(failures.length ? 1 : 0);
