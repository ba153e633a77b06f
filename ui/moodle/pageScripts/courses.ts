// The course lister: the enrolled courses from the site's own web service as
// the signed-in user (the page's sesskey), else the course links of the page.

import { scriptText } from "./build";
import { commonParts, type SiteArgs } from "./common";

export interface ListedCourse {
  id: number;
  fullname: string;
  shortname: string;
  viewurl: string;
  current?: boolean;
}

const METHOD = "core_course_get_enrolled_courses_by_timeline_classification";

export const courseParts = {
  ...commonParts,
  toCourse(raw: Record<string, unknown>, origin: string): ListedCourse | null {
    const id = Number(raw.id);
    if (!Number.isFinite(id) || id <= 0) return null;
    const fullname = this.collapse(String(raw.fullname || raw.fullnamedisplay || "")).slice(0, 300);
    if (fullname === "") return null;
    const view = typeof raw.viewurl === "string" ? raw.viewurl : "";
    return {
      id,
      fullname,
      shortname: this.collapse(String(raw.shortname ?? "")).slice(0, 80),
      viewurl: /^https?:/i.test(view) ? view : origin + "/course/view.php?id=" + id,
    };
  },
  async classification(name: string, sesskey: string, method: string): Promise<ListedCourse[]> {
    const origin = location.origin;
    const address =
      origin + "/lib/ajax/service.php?sesskey=" + encodeURIComponent(sesskey) + "&info=" + encodeURIComponent(method);
    const body = [
      { index: 0, methodname: method, args: { classification: name, limit: 0, offset: 0, sort: "fullname" } },
    ];
    const reply = await fetch(address, {
      method: "POST",
      credentials: "include",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    if (!reply.ok) throw new Error("service " + reply.status);
    const data = (await reply.json()) as { error?: unknown; data?: { courses?: Record<string, unknown>[] } }[];
    const first = Array.isArray(data) ? data[0] : undefined;
    if (!first || first.error) throw new Error("service error");
    const list: ListedCourse[] = [];
    for (const raw of first.data?.courses ?? []) {
      const course = this.toCourse(raw, origin);
      if (course) list.push(course);
    }
    return list;
  },
  scrape(): ListedCourse[] {
    const seen = new Set<number>();
    const out: ListedCourse[] = [];
    for (const link of Array.from(document.querySelectorAll<HTMLAnchorElement>("a[href*='course/view.php?id=']"))) {
      let id = 0;
      try {
        id = Number(new URL(link.href, location.href).searchParams.get("id"));
      } catch {
        id = 0;
      }
      if (!(id > 0) || seen.has(id)) continue;
      const text = this.collapse(link.textContent).slice(0, 300);
      if (text.length < 2) continue;
      seen.add(id);
      out.push({ id, fullname: text, shortname: "", viewurl: link.href });
      if (out.length >= 400) break;
    }
    return out;
  },
};

export function courseListerMain(P: typeof courseParts, A: SiteArgs & { method: string }): void {
  const w = window as unknown as Record<string, unknown> & { M?: { cfg?: { sesskey?: string } } };
  if (typeof w.tessarinePost !== "function") return;
  if (P.signInPage(location, A.federationDomain)) {
    void P.post({ type: "login-required" });
    return;
  }
  void (async () => {
    try {
      let sesskey = "";
      for (let waited = 0; waited <= 2500; waited += 150) {
        sesskey = w.M?.cfg?.sesskey ?? "";
        if (sesskey) break;
        await new Promise((r) => setTimeout(r, 150));
      }
      if (!sesskey) return void (await P.post({ type: "login-required" }));
      if (!P.hostUnder(location.hostname, A.moodleDomain)) return;
      const ask = (name: string) => P.classification(name, sesskey, A.method);
      const current = new Set<number>();
      let inProgress: ListedCourse[] | null = null;
      try {
        inProgress = await ask("inprogress");
        for (const c of inProgress) current.add(c.id);
      } catch {
        inProgress = null;
      }
      let list: ListedCourse[];
      try {
        list = await ask("all");
      } catch {
        const byId = new Map<number, ListedCourse>();
        for (const part of ["inprogress", "future", "past"]) {
          try {
            const got = part === "inprogress" && inProgress ? inProgress : await ask(part);
            for (const c of got) if (!byId.has(c.id)) byId.set(c.id, c);
          } catch {
            /* a failed classification is skipped */
          }
        }
        list = [...byId.values()];
      }
      if (list.length === 0) list = P.scrape();
      const courses = list.slice(0, 400).map((c) => ({ ...c, current: current.has(c.id) }));
      await P.post({ type: "courses", courses });
    } catch {
      const scraped = P.scrape();
      await P.post(scraped.length ? { type: "courses", courses: scraped } : { type: "login-required" });
    }
  })();
}

export function courseListerScript(siteArgs: SiteArgs): string {
  return scriptText(courseListerMain, courseParts, { ...siteArgs, method: METHOD });
}
