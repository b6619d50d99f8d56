// Walks a site converted with quorvan-convert --site from tests/golden-site/list.tsv in headless
// Chromium, as a reader meets it on a web server: the site index lists the forums; each forum
// page lists its rooms with their posting counts; each room's index.html shows its frames; every
// tree page's every row links to an anchor that its message file holds, and a click shows the
// posting; every icon loads; the forum name of a tree page ("../") leads back up to the forum
// page, and the forum page's own link up to the site index.
//
//   node site_test.mjs SITE [SCREENSHOT]
//
// The site is served by a small web server of this script on 127.0.0.1 (a folder's address
// serves its index.html, as web servers do), and no request may leave it. Prints every failed
// check; exits 1 if any failed, 2 on a usage error.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { chromium } from 'playwright-core';

// The forums and rooms of tests/golden-site/list.tsv, in list order.
const kForums = [
  {
    go: 'FHOBBY', name: '趣味のフォーラム', rooms: [
      { number: '12', name: '雑談 & <雑記>', postings: 6 },
      { number: '7', name: '鉄道模型', postings: 5 },
    ],
  },
  { go: 'FPC', name: 'パソコン😀', rooms: [{ number: '質問&1', name: 'Q&A 相談室', postings: 7 }] },
];
const kSiteTitle = 'フォーラム一覧';
const kChromium = process.env.QUORVAN_CHROMIUM || '/usr/bin/chromium';

const failures = [];
function Check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

const kTypes = { '.html': 'text/html', '.gif': 'image/gif' };

// Serves `root` read-only on 127.0.0.1; a folder's address ending in '/' serves its index.html.
// The pages name their charset themselves, so none is sent.
function Serve(root) {
  const server = http.createServer((request, response) => {
    let file;
    try {
      const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      file = path.join(root, pathname);
      if (file !== root && !file.startsWith(root + path.sep)) throw new Error('outside');
      if (fs.statSync(file).isDirectory()) {
        if (!pathname.endsWith('/')) throw new Error('a folder without its slash');
        file = path.join(file, 'index.html');
      }
      const bytes = fs.readFileSync(file);
      response.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      response.end(bytes);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The list page's rows: each cell's text, and the row's link (its address and text).
function ListRows(page) {
  // The list is the page's last table; its first row holds the column heads.
  return page.evaluate(() => [...[...document.querySelectorAll('table')].at(-1).rows].slice(1).map((row) => {
    const link = row.querySelector('a');
    return {
      cells: [...row.cells].map((cell) => cell.textContent),
      href: link ? link.getAttribute('href') : null,
      url: link ? link.href : null,
      text: link ? link.textContent : null,
    };
  }));
}

// The tree page in frame: its rows' links, its icons and its navigation links.
function TreePage(frame) {
  return frame.evaluate(() => {
    const label = document.querySelector('td[bgcolor="#DCDCDC"] > b');
    const links = label ? [...label.parentElement.querySelectorAll('a')] : [];
    const up = document.querySelector('nobr > a[href="../"]');
    return {
      charset: document.characterSet,
      rows: [...document.querySelectorAll('a[target="MES"]')].map((a) => ({
        text: a.textContent, href: a.getAttribute('href'), url: a.href,
      })),
      images: [...document.images].map((img) => ({
        src: img.src, loaded: img.complete && img.naturalWidth > 0,
      })),
      navigation: links.map((a) => a.href),
      forum: up ? up.textContent : null,
    };
  });
}

async function Main() {
  const [site, screenshot] = process.argv.slice(2);
  if (!site) {
    console.error('usage: node site_test.mjs SITE [SCREENSHOT]');
    return 2;
  }
  const root = fs.realpathSync(site);
  const server = await Serve(root);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const profile = fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', 'quorvan-chromium-'));
  try {
    return await CheckSite(root, profile, origin, screenshot);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
    server.close();
  }
}

async function CheckSite(root, profile, origin, screenshot) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    viewport: { width: 1024, height: 768 },
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Names resolve to nothing but the site's own server, so no request can leave the machine.
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
    ],
  });
  try {
    context.setDefaultTimeout(15000);
    // Every request must stay on the site's server, and every answer must be a success.
    context.on('request', (request) => {
      Check(request.url().startsWith(origin + '/'), `the site requested ${request.url()}, outside it`);
    });
    await context.route((url) => !url.href.startsWith(origin + '/'), (route) => route.abort());
    context.on('response', (response) => {
      Check(response.status() === 200, `${response.url()} answered ${response.status()}`);
    });
    context.on('requestfailed', (request) => {
      Check(false, `${request.url()} failed: ${request.failure()?.errorText}`);
    });
    const page = context.pages()[0] || await context.newPage();
    page.on('pageerror', (error) => Check(false, `script error on a page: ${error.message}`));
    // Each message file's anchors, read once in a page of its own.
    const anchors = new Map();
    async function AnchorsOf(url) {
      if (!anchors.has(url)) {
        const reader = await context.newPage();
        const answer = await reader.goto(url).catch(() => null);
        anchors.set(url, answer && answer.status() === 200
          ? new Set(await reader.evaluate(() => [...document.querySelectorAll('a[name]')].map((a) => a.name)))
          : null);
        await reader.close();
      }
      return anchors.get(url);
    }

    const siteIndex = `${origin}/index.html`;
    await page.goto(siteIndex, { waitUntil: 'load' });
    Check(await page.evaluate(() => document.characterSet) === 'Shift_JIS', 'index.html is not Shift_JIS');
    Check(await page.title() === kSiteTitle, `the site index's title reads "${await page.title()}"`);
    if (screenshot) {
      fs.mkdirSync(path.dirname(screenshot), { recursive: true });
      await page.screenshot({ path: screenshot.replace(/(\.png)?$/, '-index.png') });
    }
    const forumRows = await ListRows(page);
    Check(JSON.stringify(forumRows.map((r) => r.text)) === JSON.stringify(kForums.map((f) => f.name)),
          `the site index lists ${JSON.stringify(forumRows.map((r) => r.text))}`);

    for (const [f, forum] of kForums.entries()) {
      const forumRow = forumRows[f];
      if (!Check(forumRow, `the site index has no row for ${forum.go}`)) continue;
      const postings = forum.rooms.reduce((sum, room) => sum + room.postings, 0);
      Check(forumRow.cells[1] === forum.go && forumRow.cells[2] === String(forum.rooms.length) &&
            forumRow.cells[3] === String(postings),
            `the site index's row of ${forum.go} reads ${JSON.stringify(forumRow.cells)}`);
      const forumPage = `${origin}/${encodeURIComponent(forum.go)}/index.html`;
      const forumFolder = `${origin}/${encodeURIComponent(forum.go)}/`;
      await Promise.all([page.waitForURL(forumPage), page.click(`a[href="${forumRow.href}"]`)]);
      Check(await page.title() === forum.name, `${forum.go}'s page is titled "${await page.title()}"`);
      if (screenshot && f === 0) await page.screenshot({ path: screenshot });
      const roomRows = await ListRows(page);
      Check(JSON.stringify(roomRows.map((r) => r.text)) === JSON.stringify(forum.rooms.map((r) => r.name)),
            `${forum.go}'s page lists ${JSON.stringify(roomRows.map((r) => r.text))}`);

      for (const [r, room] of forum.rooms.entries()) {
        const roomRow = roomRows[r];
        if (!Check(roomRow, `${forum.go}'s page has no row for room ${room.number}`)) continue;
        Check(roomRow.cells[0] === room.number && roomRow.cells[2] === String(room.postings) &&
              /^\d\d\/\d\d\/\d\d ～ \d\d\/\d\d\/\d\d$/.test(roomRow.cells[3]),
              `${forum.go}'s row of room ${room.number} reads ${JSON.stringify(roomRow.cells)}`);
        const roomFolder = `${forumFolder}${encodeURIComponent(room.number)}/`;
        const where = `${forum.go}/${room.number}`;
        // On the forum page again: the walk back up below ends there.
        if (page.url() !== forumPage && page.url() !== forumFolder) await page.goto(forumPage);
        await Promise.all([
          page.waitForURL(roomFolder + 'index.html'),
          page.click(`a[href="${roomRow.href}"]`),
        ]);
        await page.waitForLoadState('load');
        const tree = page.frame({ name: 'TREE' });
        const mes = page.frame({ name: 'MES' });
        if (!Check(tree && mes, `${where}: the frameset has no TREE or no MES frame`)) continue;
        for (const frame of [tree, mes]) {
          const charset = await frame.evaluate(() => document.characterSet);
          Check(charset === 'Shift_JIS', `${where}: frame ${frame.name()} is decoded as ${charset}`);
        }

        // Every tree page the navigation reaches from the frame's page, each page's links
        // followed once; then any page of the folder it does not reach (a period whose roots
        // are out of order writes a page name twice, and the page written first is replaced).
        // Every row of every page must lead to its posting's anchor.
        const seen = new Set();
        const queue = [tree.url()];
        const written = fs.readdirSync(path.join(root, forum.go, room.number))
          .filter((n) => /^t.*\.html$/.test(n)).map((n) => roomFolder + n);
        let current = null;
        while (queue.length > 0 || written.some((u) => !seen.has(u))) {
          const url = queue.length > 0 ? queue.shift() : written.find((u) => !seen.has(u));
          if (seen.has(url)) continue;
          seen.add(url);
          if (tree.url() !== url) await tree.goto(url);
          const tp = await TreePage(tree);
          const file = path.posix.basename(new URL(url).pathname);
          Check(tp.charset === 'Shift_JIS', `${where}/${file} is decoded as ${tp.charset}`);
          Check(tp.forum === forum.name, `${where}/${file}: the forum name reads "${tp.forum}"`);
          Check(tp.rows.length > 0 && tp.images.length === tp.rows.length,
                `${where}/${file}: ${tp.rows.length} rows but ${tp.images.length} icons`);
          tp.images.forEach((img, i) => Check(img.loaded, `${where}/${file}: icon ${i} (${img.src}) did not load`));
          for (const row of tp.rows) {
            const target = new URL(row.url);
            const name = decodeURIComponent(target.hash.slice(1));
            target.hash = '';
            const names = await AnchorsOf(target.href);
            Check(names !== null && names.has(name),
                  `${where}/${file}: row "${row.text}" links to ${row.href}, which does not lead to its posting`);
          }
          queue.push(...tp.navigation);
          current = tp;
        }
        // A click on the shown page's first row shows its posting at the top of the MES frame.
        if (current && current.rows.length > 0) {
          const row = current.rows[0];
          const name = decodeURIComponent(new URL(row.url).hash.slice(1));
          await Promise.all([mes.waitForURL(row.url), tree.click('a[onclick="F(0)"]')]);
          await mes.waitForLoadState('load');
          const top = await mes.evaluate((n) => {
            const anchor = document.querySelector(`a[name="${n}"]`);
            return anchor ? anchor.getBoundingClientRect().top : null;
          }, name);
          Check(top !== null && Math.abs(top) < 2, `${where}: after a click the posting ${name} stands at ${top}px`);
        }

        // Back up: the tree page's forum name opens "../" in the whole window: the forum page.
        await Promise.all([
          page.waitForURL(forumFolder),
          tree.click('nobr > a[href="../"]'),
        ]);
        await page.waitForLoadState('load');
        Check(await page.title() === forum.name,
              `${where}: the tree page's "../" shows "${await page.title()}", not ${forum.go}'s page`);
      }

      // And from the forum page up to the site index.
      await Promise.all([page.waitForURL(siteIndex), page.click('nobr > a[href="../index.html"]')]);
      Check(await page.title() === kSiteTitle, `${forum.go}'s link up shows "${await page.title()}"`);
    }
    return failures.length === 0 ? 0 : 1;
  } finally {
    await context.close();
  }
}

let status;
try {
  status = await Main();
} catch (error) {
  failures.push(`the check stopped: ${error.message}`);
  status = 1;
}
for (const failure of failures) console.error(`FAIL ${failure}`);
if (status === 0) console.log('site opens in Chromium: forums, rooms, frames, every row\'s anchor, icons and the links back up as expected');
process.exit(status);
