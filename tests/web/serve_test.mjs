// The page's server: which copy of a file it sends for which Accept-Encoding, that a compressed
// copy older than its file is never sent (a rebuilt module must not go out as the old one), that
// nothing outside the served folder is reachable, and how long a browser may keep each file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, utimesSync, writeFileSync, mkdirSync } from "node:fs";
import { get } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { acceptedEncodings, serveFolder } from "../../tools/web/serve.mjs";
import { brotli, gzip } from "../../tools/web/precompress.mjs";

function fetchRaw(url, encoding, more = {}) {
  return new Promise((ok, fail) => {
    const headers = encoding === null ? { ...more } : { "Accept-Encoding": encoding, ...more };
    get(url, { headers }, (res) => {
      const parts = [];
      res.on("data", (c) => parts.push(c));
      res.on("end", () => ok({ status: res.statusCode, coding: res.headers["content-encoding"] || "identity",
                               body: Buffer.concat(parts), headers: res.headers }));
    }).on("error", fail);
  });
}

function decode({ coding, body }) {
  return coding === "br" ? brotliDecompressSync(body) : coding === "gzip" ? gunzipSync(body) : body;
}

test("Accept-Encoding: names and zero weights", () => {
  for (const [header, want] of [
    ["gzip, deflate, br, zstd", ["gzip", "deflate", "br", "zstd"]],
    ["br;q=0, gzip;q=0.5", ["gzip"]],
    ["GZIP ; q=1", ["gzip"]],
    ["", []],
    [undefined, []],
  ]) {
    assert.deepEqual([...acceptedEncodings(header)].sort(), want.sort(), String(header));
  }
});

test("the served copy follows the browser's codings and the copies' age", async () => {
  const dir = mkdtempSync(join(tmpdir(), "fernlock-serve-"));
  const { server, url } = await serveFolder(dir, 0);
  try {
    const module = Buffer.from("the module ".repeat(500));
    writeFileSync(join(dir, "fernlock.wasm"), module);
    writeFileSync(join(dir, "fernlock.wasm.br"), brotli(module));
    writeFileSync(join(dir, "fernlock.wasm.gz"), gzip(module));
    const cases = [
      ["gzip, deflate, br", "br"],
      ["gzip", "gzip"],
      ["br;q=0, gzip", "gzip"],
      [null, "identity"],
    ];
    for (const [encoding, coding] of cases) {
      const r = await fetchRaw(new URL("fernlock.wasm", url), encoding);
      assert.equal(r.status, 200);
      assert.equal(r.coding, coding, `Accept-Encoding ${encoding}`);
      assert.deepEqual(decode(r), module, `Accept-Encoding ${encoding}`);
    }

    // The module rebuilt after its copies were made: the copies are stale, the new bytes go out.
    const rebuilt = Buffer.from("the new module ".repeat(400));
    writeFileSync(join(dir, "fernlock.wasm"), rebuilt);
    const later = new Date(Date.now() + 5000);
    utimesSync(join(dir, "fernlock.wasm"), later, later);
    for (const encoding of ["gzip, br", "gzip", null]) {
      const r = await fetchRaw(new URL("fernlock.wasm", url), encoding);
      assert.notEqual(r.coding, "br");
      assert.deepEqual(decode(r), rebuilt, `Accept-Encoding ${encoding}`);
    }

    mkdirSync(join(dir, "sub"));
    for (const path of ["missing.js", "sub", "..%2f..%2fetc%2fpasswd", "%2e%2e/%2e%2e/etc/passwd"]) {
      assert.equal((await fetchRaw(`${url}${path}`, "gzip")).status, 404, path);
    }
  } finally {
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("hashed files are kept for good, the page is asked about each time and answered 304", async () => {
  const dir = mkdtempSync(join(tmpdir(), "fernlock-serve-"));
  const { server, url } = await serveFolder(dir, 0);
  try {
    writeFileSync(join(dir, "index.html"), "<!doctype html>");
    writeFileSync(join(dir, "sw.js"), "// worker");
    writeFileSync(join(dir, "fernlock.0123456789ab.wasm"), "module");
    for (const [path, control] of [
      ["fernlock.0123456789ab.wasm", "public, max-age=31536000, immutable"],
      ["", "no-cache"], ["index.html", "no-cache"], ["sw.js", "no-cache"],
    ]) {
      const first = await fetchRaw(url + path, "br, gzip");
      assert.equal(first.headers["cache-control"], control, path || "/");
      const again = await fetchRaw(url + path, "br, gzip", { "If-None-Match": first.headers.etag });
      assert.equal(again.status, 304, path || "/");
      assert.equal(again.body.length, 0);
    }
    // A changed page has another tag: the browser's copy is not taken for it.
    const was = (await fetchRaw(url, "gzip")).headers.etag;
    writeFileSync(join(dir, "index.html"), "<!doctype html><title>new</title>");
    const later = new Date(Date.now() + 5000);
    utimesSync(join(dir, "index.html"), later, later);
    const r = await fetchRaw(url, "gzip", { "If-None-Match": was });
    assert.equal(r.status, 200);
    assert.equal(decode(r).toString(), "<!doctype html><title>new</title>");
  } finally {
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
