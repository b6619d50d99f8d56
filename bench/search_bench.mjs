// The search page's times in headless Chromium over file://: how long meta.js takes to load, and
// for COUNT queries sampled from the log (pieces of 1 to 6 characters of titles and bodies, some
// of two terms), the time from the search to the first page of results shown and to the exact
// count. Measures only.
//   node search_bench.mjs FIND-HTML LOG COUNT

import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(path.join(here, '..', 'tests', 'browser', 'package.json'));
const { chromium } = require('playwright-core');

const [findHtml, log, count] = process.argv.slice(2);

// The postings' titles and bodies, decoded; a header line starts each.
const kHeader = /^\d{5} \d\d\/\d\d\/\d\d \d\d:\d\d /;
const postings = [];
for (const line of new TextDecoder('shift_jis').decode(fs.readFileSync(log)).split(/\r?\n/)) {
  if (kHeader.test(line)) postings.push({ title: line.slice(40), body: '' });
  else if (postings.length) postings[postings.length - 1].body += line + '\n';
}

let seed = 4242;
function Random(n) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed % n;
}
function Piece(text, length) {
  const chars = Array.from(text.replace(/\s+/g, ''));
  const start = Random(Math.max(1, chars.length - length));
  return chars.slice(start, start + length).join('');
}
const queries = [];
while (queries.length < Number(count)) {
  const p = postings[Random(postings.length)];
  const length = 1 + Random(6);
  const kind = Random(4);
  const q = kind === 0 ? Piece(p.title, length)
    : kind === 1 ? Piece(p.body, length) + ' ' + Piece(p.title, 2)
      : Piece(p.body, length);
  if (q.trim()) queries.push(q);
}

const browser = await chromium.launch({
  executablePath: process.env.QUORVAN_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
         '--disable-component-update', '--no-first-run', '--disable-sync'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const started = Date.now();
  await page.goto(pathToFileURL(findHtml).href);
  await page.waitForFunction(() => /件の発言を検索できます|ファイル/.test(
    document.getElementById('status').textContent), null, { timeout: 600000 });
  const loaded = Date.now() - started;
  const postingsSearched = await page.evaluate(() => Q.size());
  const heap = await page.evaluate(() => performance.memory ? performance.memory.usedJSHeapSize : 0);
  console.log(`page: ${postingsSearched} postings searchable after ${loaded} ms` +
              ` (JS heap ${(heap / 1048576).toFixed(0)} MB)`);
  const first = [];
  const whole = [];
  const rows = [];
  for (const q of queries) {
    const r = await page.evaluate((query) => new Promise((resolve) => {
      const status = document.getElementById('status');
      const result = {};
      const start = performance.now();
      const observer = new MutationObserver(() => {
        const text = status.textContent;
        if (status.className === 'error') {
          result.error = text;
        } else if (!/見つかりました/.test(text)) {
          return;
        }
        if (result.first === undefined) {
          result.first = performance.now() - start;
          result.shown = document.querySelectorAll('#results li').length;
        }
        if (result.error || !/確認しています/.test(text)) {
          result.whole = performance.now() - start;
          result.text = text;
          observer.disconnect();
          resolve(result);
        }
      });
      observer.observe(status, { childList: true, characterData: true, subtree: true });
      document.getElementById('q').value = query;
      document.getElementById('form').requestSubmit();
    }), q);
    if (r.error) console.log(`  "${q}": ${r.error}`);
    first.push(r.first);
    whole.push(r.whole);
    rows.push(`  ${r.first.toFixed(0).padStart(6)} ms ${r.whole.toFixed(0).padStart(6)} ms` +
              `  ${String(r.shown).padStart(2)} shown  "${q}"  ${r.text}`);
  }
  const sorted = (list) => [...list].sort((a, b) => a - b);
  const median = (list) => sorted(list)[Math.floor(list.length / 2)];
  console.log(`first page of results, ${queries.length} queries: median ` +
              `${median(first).toFixed(0)} ms, worst ${sorted(first).at(-1).toFixed(0)} ms; ` +
              `the exact count: median ${median(whole).toFixed(0)} ms, worst ` +
              `${sorted(whole).at(-1).toFixed(0)} ms`);
  if (process.env.QUORVAN_BENCH_VERBOSE) console.log(rows.join('\n'));
} finally {
  await browser.close();
}
