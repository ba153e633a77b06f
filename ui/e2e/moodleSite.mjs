// The fixture Moodle site of the Moodle browser's end-to-end tests, served by
// chatSites.mjs when its option `signedIn` is on: a course overview, course
// pages with sections and file links, a stub of the site's web service, and
// the campus portal's two-factor token page with a QR code.

export const COURSES = [
  { id: 101, fullname: "Technische Mechanik 1 (WS 23/24)", shortname: "TM1" },
  { id: 102, fullname: "Technische Mechanik 2", shortname: "TM2" },
  { id: 103, fullname: "Übung Werkstoffkunde", shortname: "WK-U" },
];
export const CURRENT_SECTION = "Week 2: Statics of beams";
export const PDF_PATH = "/pluginfile.php/5/mod_resource/content/1/Lecture%203.pdf";
export const HTML_RESOURCE = "/mod/resource/view.php?id=9";
export const PORTAL_PAGE = "/portal/co_loc_wbpi.list";

const head = `<meta charset="utf-8"><script>window.M = { cfg: { sesskey: "fixture-sesskey", wwwroot: location.origin } };</script>`;

const overview = () => `<!doctype html><html><head>${head}<title>My courses</title></head><body>
<nav class="navbar"><a class="nav-link" href="/my/">Meine Kurse</a></nav>
<div id="page"><div id="region-main"><h2>Meine Kurse</h2>
${COURSES.map((c) => `<div class="course-card"><a href="/course/view.php?id=${c.id}">${c.fullname}</a></div>`).join("\n")}
</div></div></body></html>`;

const course = (id) => `<!doctype html><html><head>${head}<title>Course ${id}</title></head><body>
<div id="page"><div id="region-main"><h2>Course ${id}</h2><ul class="topics">
<li class="section" id="section-0"><h3 class="sectionname">General</h3></li>
<li class="section" id="section-1"><h3 class="sectionname">Week 1: Forces</h3>
  <ul><li class="activity"><div class="activityname"><a id="pdf" href="${PDF_PATH}"><span class="instancename">Lecture 3 <span class="accesshide">File</span></span></a></div></li>
  <li class="activity"><div class="activityname"><a id="html" href="${HTML_RESOURCE}"><span class="instancename">Exercise sheet</span></a></div></li></ul></li>
<li class="section current" id="section-2"><h3 class="sectionname">${CURRENT_SECTION}</h3></li>
<li class="section" id="section-3"><h3 class="sectionname">Week 3: Friction</h3></li>
</ul></div></div></body></html>`;

const htmlResource = `<!doctype html><html><body><p>Click <a href="/pluginfile.php/9/mod_resource/content/1/sheet.pdf">sheet.pdf</a></p></body></html>`;

const portal = `<!doctype html><html><head><meta charset="utf-8"><title>Token</title></head><body>
<h1>Register TOTP</h1><p>Scan this code with your authenticator app.</p>
<img id="qr" src="/portal/qr.png" width="100" height="100" style="width:100px;height:100px;image-rendering:pixelated">
<form method="post" action="/portal/confirm"><label for="confirm">Verification code</label>
<input type="text" id="confirm" name="token_code" placeholder="Verification code" style="width:160px;height:24px">
<button type="submit">Confirm</button></form></body></html>`;

function serviceAnswer(body) {
  let classification = "";
  try {
    classification = JSON.parse(body)[0].args.classification;
  } catch {
    return [{ error: true, exception: { message: "bad request" } }];
  }
  const courses = COURSES.map((c) => ({ ...c, viewurl: `https://moodle.uni.test/course/view.php?id=${c.id}` }));
  const chosen = classification === "past" ? [] : classification === "inprogress" ? courses.slice(0, 2) : courses;
  return [{ error: false, data: { courses: chosen, nextoffset: chosen.length } }];
}

/// Answers a request of the fixture site, or gives false to leave it to the caller.
export function answerMoodleSite({ host, path, method, body, options, reports }, response) {
  const html = (text) => {
    response.writeHead(200, { "content-type": "text/html; charset=utf-8", "cache-control": "no-store" }).end(text);
    return true;
  };
  if (host === "campus.uni.test") {
    if (method === "POST") {
      reports.push({ host, event: "portal-post", path });
      return html("<p>submitted</p>");
    }
    if (path === PORTAL_PAGE) return html(portal);
    if (path === "/portal/qr.png" && options.portalQr) {
      response.writeHead(200, { "content-type": "image/png" }).end(options.portalQr);
      return true;
    }
    return false;
  }
  if (host !== "moodle.uni.test" || !options.signedIn) return false;
  const url = new URL(path, "https://moodle.uni.test");
  if (url.pathname === "/lib/ajax/service.php" && method === "POST") {
    reports.push({ host, event: "service", sesskey: url.searchParams.get("sesskey"), body });
    response.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(serviceAnswer(body)));
    return true;
  }
  if (url.pathname === "/my/courses.php" || url.pathname === "/my/") return html(overview());
  if (url.pathname === "/course/view.php") return html(course(url.searchParams.get("id")));
  if (url.pathname === "/mod/resource/view.php" || url.pathname.startsWith("/pluginfile.php/9/")) {
    reports.push({ host, event: "html-resource", path });
    return html(htmlResource);
  }
  if (url.pathname.startsWith("/pluginfile.php/5/") && options.lecturePdf) {
    response.writeHead(200, { "content-type": "application/pdf" }).end(options.lecturePdf);
    return true;
  }
  return false;
}
