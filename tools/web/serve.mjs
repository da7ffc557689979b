// Serves a folder on the loopback address, as a web server should send the game: the usual types
// (WebAssembly streamed as application/wasm), compressed as the browser allows, and cached as the
// names allow: a file whose name carries its content's hash (NAME.0123456789ab.EXT) is the same
// for ever and may be kept a year without asking again ("immutable"); any other (the page, the
// service worker) is asked about at every use ("no-cache") and answered 304 Not Modified when the
// browser's copy is still the one (its ETag). A
// file's compressed copies made at build time (FILE.br, FILE.gz: tools/web/precompress.mjs) are
// sent when they are not older than the file: brotli where the browser takes it, else gzip;
// other files are gzipped on the fly.
// node tools/web/serve.mjs FOLDER [PORT]   (port 0, the default: any free port; the address is
// printed on the first line)
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".ttf": "font/ttf",
};

// The codings an Accept-Encoding header allows ("br", "gzip"), a zero weight refusing one.
export function acceptedEncodings(header) {
  const allowed = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.toLowerCase().split(";").map((p) => p.trim());
    const q = params.find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) === 0)) allowed.add(name);
  }
  return allowed;
}

async function copyOf(file, suffix, mtimeMs) {
  try {
    const copy = await stat(file + suffix);
    return copy.isFile() && copy.mtimeMs >= mtimeMs ? readFile(file + suffix) : null;
  } catch {
    return null;
  }
}

// The Cache-Control header for a file of the site, by its name.
export function cacheControl(path) {
  return /\.[0-9a-f]{12}\.[a-z]+$/.test(path) ? "public, max-age=31536000, immutable" : "no-cache";
}

// Starts the server; resolves with { server, url }. `log` receives one line per request.
export async function serveFolder(folder, port = 0, log = null) {
  const root = resolve(folder);
  const gzipped = new Map();  // path and time of change -> compressed bytes, made once per file
  const server = createServer(async (req, res) => {
    try {
      let path = decodeURIComponent(new URL(req.url, "http://x").pathname);
      if (path.endsWith("/")) path += "index.html";
      const file = normalize(join(root, path));
      // Nothing outside the folder, whatever the address says.
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error("outside"), { code: "ENOENT" });
      const info = await stat(file);
      if (!info.isFile()) throw Object.assign(new Error("not a file"), { code: "ENOENT" });
      const accepted = acceptedEncodings(req.headers["accept-encoding"]);
      // One tag per version of the file and coding sent.
      const coding = accepted.has("br") ? "br" : accepted.has("gzip") ? "gzip" : "identity";
      const etag = `"${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}-${coding}"`;
      const headers = { "Content-Type": TYPES[extname(file)] || "application/octet-stream",
                        "Cache-Control": cacheControl(path), "Vary": "Accept-Encoding", "ETag": etag };
      if (String(req.headers["if-none-match"] || "").split(/\s*,\s*/).includes(etag)) {
        res.writeHead(304, headers);
        res.end();
        if (log) log(`${req.method} ${path} 304`);
        return;
      }
      let body = null;
      for (const [coding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
        if (accepted.has(coding) && (body = await copyOf(file, suffix, info.mtimeMs))) {
          headers["Content-Encoding"] = coding;
          break;
        }
      }
      if (!body) {
        body = await readFile(file);
        if (accepted.has("gzip")) {
          const key = `${file} ${info.mtimeMs}`;
          if (!gzipped.has(key)) gzipped.set(key, gzipSync(body, { level: 9 }));
          body = gzipped.get(key);
          headers["Content-Encoding"] = "gzip";
        }
      }
      headers["Content-Length"] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === "HEAD" ? undefined : body);
      if (log) log(`${req.method} ${path} ${body.length} ${headers["Content-Encoding"] || "identity"}`);
    } catch (e) {
      res.writeHead(e.code === "ENOENT" || e.code === "ENOTDIR" ? 404 : 500, { "Content-Type": "text/plain" });
      res.end("not found\n");
      if (log) log(`${req.method} ${req.url} 404`);
    }
  });
  await new Promise((ok, fail) => server.once("error", fail).listen(port, "127.0.0.1", ok));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [folder, port = "0"] = process.argv.slice(2);
  if (!folder) {
    console.error("usage: node serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  const { url } = await serveFolder(folder, Number(port));
  console.log(`serving ${folder} at ${url}`);
}
