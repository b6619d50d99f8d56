// Opens a converted archive of examples/sample.log in headless Chromium and checks what a reader
// meets: both frames of index.html load, the Shift-JIS pages decode to the right Japanese text,
// every tree row links to an anchor that exists, every icon loads, and a click on a row shows
// its posting below and marks the row's icon.
//
//   node archive_test.mjs SITE ARCHIVE FORUM ROOM [SCREENSHOT]
//
// SITE is the site folder whose _image/ holds the icons; ARCHIVE the archive's folder below it,
// two levels down (archive/room12), as the pages expect; FORUM and ROOM the names the archive
// was converted with. The pages are opened from the disk (file://) and may reach nothing
// outside SITE. Prints every failed check; exits 1 if any failed, 2 on a usage error.

import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

// Facts of examples/sample.log, converted with tree digit 2 (a page per month) and message
// digit 3 (a file per thread).
const kLastTreePage = 't0303.html';            // the page of the last month, March 2003
const kLastMessageFile = 'x00099.html';        // the last posting answers the missing 00099
const kLastPostingText = '元の発言はもう流れてしまいましたが、返事を書いておきます。';
const kWelcomeText = 'この会議室は、趣味の話題なら何でもありの雑談の場です。';  // posting 1
const kFirstReplyText = 'よろしくお願いします。さっそく書き込んでみました。';  // posting 2

const kChromium = process.env.QUORVAN_CHROMIUM || '/usr/bin/chromium';

const failures = [];
function Check(ok, what) {
  if (!ok) failures.push(what);
  return ok;
}

// The forum and room names of a tree page's title line, as the reader sees them.
function TitleLine(frame) {
  return frame.evaluate(() => {
    const link = document.querySelector('nobr > a[href="../"]');
    const nobr = link ? link.parentElement : null;
    return {
      forum: link ? link.textContent : null,
      room: nobr ? nobr.textContent.slice(link.textContent.length).trim() : null,
    };
  });
}

// The tree page in frame: its rows' links and icons, and its navigation links.
function TreePage(frame) {
  return frame.evaluate(() => {
    const rows = [...document.querySelectorAll('a[target="MES"]')].map((a) => ({
      text: a.textContent,
      href: a.getAttribute('href'),
      url: a.href,
      onclick: a.getAttribute('onclick'),
    }));
    const images = [...document.images].map((img) => ({
      src: img.src,
      loaded: img.complete && img.naturalWidth > 0,
    }));
    // The navigation cell: the previous page's link, the current label in bold, the next link.
    const label = document.querySelector('td[bgcolor="#DCDCDC"] > b');
    const links = label ? [...label.parentElement.querySelectorAll('a')] : [];
    const previous = links.find(
      (a) => a.compareDocumentPosition(label) & Node.DOCUMENT_POSITION_FOLLOWING);
    const next = links.find(
      (a) => a.compareDocumentPosition(label) & Node.DOCUMENT_POSITION_PRECEDING);
    return {
      charset: document.characterSet,
      rows,
      images,
      label: label ? label.textContent : null,
      previous: previous ? previous.getAttribute('href') : null,
      next: next ? next.getAttribute('href') : null,
    };
  });
}

function FileOf(url) {
  return path.posix.basename(new URL(url).pathname);
}

async function Main() {
  const [site, archive, forum, room, screenshot] = process.argv.slice(2);
  if (!site || !archive || !forum || !room) {
    console.error('usage: node archive_test.mjs SITE ARCHIVE FORUM ROOM [SCREENSHOT]');
    return 2;
  }
  const root = fs.realpathSync(site);
  const archiveFolder = path.join(root, archive);
  // Opened from the disk, as the shell opens index.html.
  const origin = pathToFileURL(root).href + '/';
  const base = pathToFileURL(archiveFolder).href + '/';
  const profile = fs.mkdtempSync(path.join(process.env.TMPDIR || '/tmp', 'quorvan-chromium-'));
  try {
    return await CheckArchive(profile, base, origin, archiveFolder, forum, room, screenshot);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function CheckArchive(profile, base, origin, archiveFolder, forum, room, screenshot) {
  // A fresh profile for every run, so nothing of an earlier run is remembered.
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    viewport: { width: 1024, height: 768 },
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      // Names resolve to nothing, so no request can leave the machine.
      '--host-resolver-rules=MAP * ~NOTFOUND',
    ],
  });
  try {
    context.setDefaultTimeout(15000);
    // Every request must stay inside the site folder, and every answer must be a success.
    context.on('request', (request) => {
      Check(request.url().startsWith(origin), `the archive requested ${request.url()}, outside the site`);
    });
    await context.route(/^(?!file:)/, (route) => route.abort());
    const statuses = new Map();
    context.on('response', (response) => {
      statuses.set(response.url(), response.status());
      Check(response.status() === 200, `${response.url()} answered ${response.status()}`);
    });
    context.on('requestfailed', (request) => {
      Check(false, `${request.url()} failed: ${request.failure()?.errorText}`);
    });

    const page = context.pages()[0] || await context.newPage();
    page.on('pageerror', (error) => Check(false, `script error on a page: ${error.message}`));

    // The frameset, as the shell opens it.
    const response = await page.goto(base + 'index.html', { waitUntil: 'load' });
    Check(response && response.status() === 200, 'index.html did not load');
    Check(await page.evaluate(() => document.characterSet) === 'Shift_JIS',
          'index.html is not decoded as Shift_JIS');
    const title = await page.title();
    Check(title === `${forum}／${room}`, `index.html's title reads "${title}"`);
    const sources = await page.evaluate(() => Object.fromEntries(
      [...document.querySelectorAll('frame')].map((f) => [f.name, f.getAttribute('src')])));
    Check(sources.TREE === kLastTreePage && sources.MES === kLastMessageFile,
          `the frames are ${JSON.stringify(sources)}, not ${kLastTreePage} and ${kLastMessageFile}`);

    const tree = page.frame({ name: 'TREE' });
    const mes = page.frame({ name: 'MES' });
    if (!Check(tree && mes, 'the frameset has no TREE or no MES frame')) return 1;
    for (const [frame, file] of [[tree, kLastTreePage], [mes, kLastMessageFile]]) {
      Check(frame.url() === base + file, `frame ${frame.name()} shows ${frame.url()}, not ${file}`);
      Check(statuses.get(frame.url()) === 200, `frame ${frame.name()} did not load with 200`);
      const charset = await frame.evaluate(() => document.characterSet);
      Check(charset === 'Shift_JIS', `frame ${frame.name()} is decoded as ${charset}`);
    }
    const mesText = await mes.evaluate(() => document.body.innerText);
    Check(mesText.includes(kLastPostingText),
          `the MES frame does not show the last posting's text "${kLastPostingText}"`);
    if (screenshot) {
      fs.mkdirSync(path.dirname(screenshot), { recursive: true });
      await page.screenshot({ path: screenshot });
    }

    // Walk the tree pages from the last one back to the first through their navigation links,
    // clicked in the TREE frame as a reader would.
    const pages = [];
    for (;;) {
      const file = FileOf(tree.url());
      Check(statuses.get(tree.url()) === 200, `tree page ${file} did not load with 200`);
      const names = await TitleLine(tree);
      Check(names.forum === forum, `${file}: the forum name reads "${names.forum}"`);
      Check(names.room === room, `${file}: the room name reads "${names.room}"`);
      const tp = await TreePage(tree);
      Check(tp.charset === 'Shift_JIS', `${file} is decoded as ${tp.charset}`);
      const month = file.match(/^t(\d\d)(\d\d)\.html$/);
      Check(month && tp.label === `${month[1]}年${month[2]}月`,
            `${file}: the navigation label reads "${tp.label}"`);
      Check(tp.rows.length > 0 && tp.images.length === tp.rows.length,
            `${file}: ${tp.rows.length} row links but ${tp.images.length} icons`);
      tp.images.forEach((img, i) => Check(img.loaded, `${file}: icon ${i} (${img.src}) did not load`));
      // F(i) marks the i-th image of the page, so the i-th row must call F(i).
      tp.rows.forEach((row, i) => Check(row.onclick === `F(${i})`,
                                        `${file}: row ${i} calls ${row.onclick}, not F(${i})`));
      if (pages.length > 0) {
        Check(tp.next === pages[pages.length - 1].file,
              `${file} links forward to ${tp.next}, not ${pages[pages.length - 1].file}`);
      }
      pages.push({ file, ...tp });
      if (tp.previous === null || pages.length > 50) break;
      await Promise.all([
        tree.waitForNavigation({ url: base + tp.previous }),
        tree.click(`a[href="${tp.previous}"]`),
      ]);
    }
    const written = fs.readdirSync(archiveFolder).filter((n) => /^t.*\.html$/.test(n)).sort();
    const walked = pages.map((p) => p.file).sort();
    Check(JSON.stringify(walked) === JSON.stringify(written),
          `the navigation reaches ${walked.join(' ')}, but the archive holds ${written.join(' ')}`);

    // Every row link names a message file that loads and an anchor that the file holds.
    const anchors = new Map();
    for (const p of pages) {
      for (const row of p.rows) {
        const target = new URL(row.url);
        target.hash = '';
        const name = decodeURIComponent(new URL(row.url).hash.slice(1));
        if (!anchors.has(target.href)) {
          // A page of its own for each file: a page that once showed an error page opens no
          // further file.
          const reader = await context.newPage();
          const answer = await reader.goto(target.href).catch(() => null);
          const names = answer && answer.status() === 200
            ? await reader.evaluate(() => [...document.querySelectorAll('a[name]')].map((a) => a.name))
            : null;
          anchors.set(target.href, names && new Set(names));
          await reader.close();
        }
        const names = anchors.get(target.href);
        Check(names !== null, `${p.file}: row "${row.text}" links to ${row.href}, which does not open`);
        Check(names === null || names.has(name),
              `${p.file}: row "${row.text}" links to ${row.href}, whose anchor does not exist`);
      }
    }

    // The walk ended on the first page, which holds the thread of posting 1 and its reply.
    const first = pages[pages.length - 1];
    if (!Check(first.file === written[0], `the walk back ended on ${first.file}, not ${written[0]}`)) {
      return 1;
    }
    const clicks = [
      { row: 0, file: 'x00001.html', anchor: '1', icon: 'rootmes4.gif', text: kWelcomeText },
      { row: 1, file: 'x00001.html', anchor: '2', icon: 'leafmes4.gif', text: kFirstReplyText },
    ];
    for (const [i, c] of clicks.entries()) {
      const expected = `${base}${c.file}#${c.anchor}`;
      const row = first.rows[c.row];
      if (!Check(row && row.url === expected,
                 `${first.file}: row ${c.row} links to ${row?.href}, not ${c.file}#${c.anchor}`)) {
        continue;
      }
      await Promise.all([
        mes.waitForURL(expected),
        tree.click(`a[onclick="F(${c.row})"]`),
      ]);
      await mes.waitForLoadState('load');
      // The clicked posting stands at the top of the MES frame and reads as it was written.
      const shown = await mes.evaluate((name) => {
        const anchor = document.querySelector(`a[name="${name}"]`);
        // The anchor is never closed, so the parser puts the posting's table inside it.
        const block = anchor ? anchor.querySelector('table') || anchor.nextElementSibling : null;
        return {
          top: anchor ? anchor.getBoundingClientRect().top : null,
          text: block ? block.innerText : '',
        };
      }, c.anchor);
      Check(shown.top !== null && Math.abs(shown.top) < 2,
            `after clicking row ${c.row} the MES frame shows posting ${c.anchor} at ${shown.top}px`);
      Check(shown.text.includes(c.text),
            `posting ${c.anchor} in the MES frame does not read "${c.text}"`);
      // F(i) marks the clicked icon and gives the row clicked before its own icon back.
      await tree.waitForFunction(
        ([r, icon]) => document.images[r].src.endsWith(icon) && document.images[r].complete,
        [c.row, c.icon]).catch(() => {});
      const icons = await tree.evaluate(() => [...document.images].map(
        (img) => ({ src: img.src, loaded: img.complete && img.naturalWidth > 0 })));
      Check(icons[c.row].src.endsWith('/' + c.icon) && icons[c.row].loaded,
            `after clicking row ${c.row} its icon is ${icons[c.row].src}, not a loaded ${c.icon}`);
      if (i > 0) {
        const before = clicks[i - 1].row;
        Check(icons[before].src === first.images[before].src,
              `row ${before}'s icon stays ${icons[before].src} after another row was clicked`);
      }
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
if (status === 0) console.log('archive opens in Chromium: frames, text, links and icons as expected');
process.exit(status);
