// Which Moodle course a notebook belongs to, found from names alone: the
// notebook's name and the course's full and short names are reduced to
// canonical words, scored against each other, and a course is taken only
// when it clearly leads. Courses are shown under short display names.

import type { HomeTile } from "../app/api/records";

export interface Course {
  id: number;
  fullname: string;
  shortname: string;
  viewurl: string;
  current: boolean;
}

const ROMAN: Record<string, string> = {
  i: "1",
  ii: "2",
  iii: "3",
  iv: "4",
  v: "5",
  vi: "6",
  vii: "7",
  viii: "8",
  ix: "9",
  x: "10",
};

const STOP_WORDS = new Set(
  (
    "a an the of to and or for with in on at by from und oder der die das dem den des ein eine einer einem einen im " +
    "fur fuer von vom mit auf zu zur zum bei course courses vorlesung lecture ubung uebung ubungen uebungen exercise " +
    "exercises tutorial tutorials tutorium zentral haus modul module"
  ).split(" "),
);

const SEMESTER_WORDS = new Set(["winter", "summer", "sommer", "wintersemester", "sommersemester", "semester"]);

// Tried longest first; among equal lengths in this order.
const PHRASES: [string[], string][] = (
  [
    ["cad technical drawing", "caddrawing"],
    ["technische mechanik", "mechanics"],
    ["engineering mechanics", "mechanics"],
    ["materials science", "materials"],
    ["electrical engineering", "electrical"],
    ["technical drawing", "drawing"],
    ["technisches zeichnen", "drawing"],
    ["cad td", "caddrawing"],
    ["luft raumfahrt", "aerospace"],
  ] as [string, string][]
)
  .map(([phrase, word], order) => ({ words: phrase.split(" "), word, order }))
  .sort((a, b) => b.words.length - a.words.length || a.order - b.order)
  .map(({ words, word }) => [words, word]);

const SYNONYMS = new Map<string, string>();
for (const [canonical, words] of [
  ["math", "math mathematics mathematik"],
  ["mechanics", "mechanics mechanik"],
  ["materials", "materials werkstoffkunde werkstoffe"],
  ["electrical", "electrical elektrotechnik"],
  ["drawing", "drawing zeichnen zeichnung"],
  ["advanced", "advanced hohere"],
  ["intro", "intro introduction einfuehrung einfuhrung"],
  ["foundations", "foundations grundlagen"],
  ["computational", "computational programming programmierung informatik"],
  ["aerospace", "aerospace luftfahrt raumfahrt"],
  ["cad", "cad"],
] as const) {
  for (const word of words.split(" ")) SYNONYMS.set(word, canonical);
}

export const KNOWN_COURSE_NAMES = [
  "Advanced Math 1",
  "CAD & Technical Drawing",
  "Computational Foundations 1",
  "Electrical Engineering 1",
  "Intro to Aerospace",
  "Materials Science",
  "Mechanics 1",
];

export function fold(text: string): string {
  return text.normalize("NFD").replace(/\p{M}/gu, "").replace(/ß/g, "ss").toLowerCase();
}

export interface Words {
  names: string[];
  numbers: string[];
}

function dropped(word: string): boolean {
  return (
    STOP_WORDS.has(word) ||
    SEMESTER_WORDS.has(word) ||
    /^(ws|ss|wise|sose)(\d{2,4})?$/.test(word) ||
    /^(19|20)\d\d$/.test(word)
  );
}

export function words(text: string): Words {
  const pieces = fold(text)
    .replace(/&/g, " and ")
    .split(/[^a-z0-9]+/)
    .filter((w) => w !== "")
    .map((w) => ROMAN[w] ?? w)
    .filter((w) => !dropped(w));
  const out: string[] = [];
  for (let i = 0; i < pieces.length;) {
    const phrase = PHRASES.find(([ws]) => ws.every((w, k) => pieces[i + k] === w));
    if (phrase) {
      out.push(phrase[1]);
      i += phrase[0].length;
    } else {
      out.push(SYNONYMS.get(pieces[i]) ?? pieces[i]);
      i += 1;
    }
  }
  return { names: out.filter((w) => !/^\d+$/.test(w)), numbers: out.filter((w) => /^\d+$/.test(w)) };
}

function editDistanceAtMostOne(a: string, b: string): boolean {
  if (a.length > b.length) return editDistanceAtMostOne(b, a);
  if (b.length - a.length > 1) return false;
  let i = 0;
  while (i < a.length && a[i] === b[i]) i += 1;
  if (a.length === b.length) return a.slice(i + 1) === b.slice(i + 1);
  return a.slice(i) === b.slice(i + 1);
}

export function similar(a: string, b: string): boolean {
  if (a === b) return true;
  if (a.length < 5 || b.length < 5) return false;
  return a.slice(0, 5) === b.slice(0, 5) || editDistanceAtMostOne(a, b);
}

export function orderedHits(a: string[], b: string[]): { hits: number; contiguous: boolean } {
  let p = 0;
  const at: number[] = [];
  for (const word of a) {
    for (let j = p; j < b.length; j += 1) {
      if (similar(word, b[j])) {
        at.push(j);
        p = j + 1;
        break;
      }
    }
  }
  const contiguous = at.length > 1 && at.every((j, k) => k === 0 || j === at[k - 1] + 1);
  return { hits: at.length, contiguous };
}

export function score(name: string, label: string): number {
  const n = words(name);
  const l = words(label);
  if (n.names.length === 0 || l.names.length === 0) return 0;
  const { hits, contiguous } = orderedHits(n.names, l.names);
  if (hits === 0) return 0;
  const coverage = hits / n.names.length;
  let value = 0.35 + 0.4 * coverage;
  if (coverage === 1 && contiguous) value += 0.1;
  if (n.numbers.some((x) => l.numbers.includes(x))) value += 0.2;
  else if (n.numbers.length > 0 && l.numbers.length > 0) value -= 0.4;
  return Math.min(1, Math.max(0, value));
}

export function compatible(name: string, label: string): boolean {
  const n = words(name);
  const l = words(label);
  if (n.names.length === 0 || l.names.length === 0) return false;
  if (!n.names.every((w) => l.names.some((v) => similar(w, v)))) return false;
  if (n.numbers.length > 0 && l.numbers.length > 0) return n.numbers.every((x) => l.numbers.includes(x));
  return true;
}

export function courseLabel(course: Pick<Course, "fullname" | "shortname">): string {
  return [course.fullname, course.shortname].filter((part) => part !== "").join(" ");
}

export interface Match<T> {
  best: T;
  label: string;
  score: number;
  runnerUp: number;
  confident: boolean;
}

// A score leads when it is at least 0.5 and 0.15 above the runner-up (the
// tolerance keeps 0.15 itself, which sums of tenths miss by a hair).
export function isConfident(best: number, runnerUp: number, fits: boolean): boolean {
  return best >= 0.5 && best - runnerUp >= 0.15 - 1e-9 && fits;
}

export function bestMatch<T>(name: string, candidates: { label: string; item: T }[]): Match<T> | null {
  if (name.trim() === "" || candidates.length === 0) return null;
  const scores = candidates.map((c) => score(name, c.label));
  let at = 0;
  scores.forEach((s, i) => {
    if (s > scores[at]) at = i;
  });
  const runnerUp = Math.max(0, ...scores.filter((_, i) => i !== at));
  const best = scores[at];
  const confident = isConfident(best, runnerUp, compatible(name, candidates[at].label));
  return { best: candidates[at].item, label: candidates[at].label, score: best, runnerUp, confident };
}

// The courses worth listing, those fitting the notebook's name first.
export function orderCourses(courses: Course[], name: string, locale?: string): Course[] {
  const collator = new Intl.Collator(locale);
  return courses
    .filter((c) => c.id > 0 && c.fullname !== "")
    .map((course) => ({ course, score: score(name, courseLabel(course)) }))
    .sort((a, b) => b.score - a.score || collator.compare(a.course.fullname, b.course.fullname))
    .map(({ course }) => course);
}

export interface PickState {
  wantAutoPick: boolean;
  storedId: number | null;
  picked: boolean;
  compared: boolean;
}

export interface PickDecision {
  // "pick": store and open `course`; "select": show the stored course as chosen.
  action: "pick" | "select" | "none";
  course: Course | null;
  status: string | null;
  state: PickState;
}

function candidates(courses: Course[]) {
  return courses.map((item) => ({ label: courseLabel(item), item }));
}

// What to do with the notebook's course when the course list arrives.
export function pickCourse(state: PickState, name: string, courses: Course[]): PickDecision {
  const next = { ...state };
  const picked = (course: Course): PickDecision => ({
    action: "pick",
    course,
    status: `Opening ${course.fullname}`,
    state: next,
  });
  if (state.wantAutoPick && state.storedId === null && !state.picked && name !== "") {
    next.picked = true;
    next.wantAutoPick = false;
    const match = bestMatch(name, candidates(courses));
    if (match?.confident) return picked(match.best);
    return { action: "none", course: null, status: `Pick the course for “${name}”.`, state: next };
  }
  const stored = state.storedId === null ? undefined : courses.find((c) => c.id === state.storedId);
  if (state.storedId !== null && !state.compared && name !== "") {
    next.compared = true;
    if (!stored || !compatible(name, courseLabel(stored))) {
      const match = bestMatch(name, candidates(courses));
      if (match?.confident && match.best.id !== state.storedId) return picked(match.best);
    }
  }
  if (stored) return { action: "select", course: stored, status: null, state: next };
  return { action: "none", course: null, status: null, state: next };
}

const EDGE = "(?<![\\p{L}\\p{N}])";
const END = "(?![\\p{L}\\p{N}])";
const TAG = "(?:ws|ss|wise|sose)";
const REMOVALS = [
  new RegExp(`${EDGE}(?:übungen|übung|uebung|exercises|exercise|tutorial|tutorium|vorlesung|lecture)${END}`, "giu"),
  new RegExp(`${EDGE}${TAG}\\s*\\d{2,4}\\s*/\\s*\\d{2,4}(?!\\p{N})`, "giu"),
  new RegExp(`${EDGE}${TAG}\\s*\\d{0,4}${END}`, "giu"),
  new RegExp(`${EDGE}[ws]\\d{2}/\\d{2}(?!\\p{N})`, "giu"),
  /(?<!\p{N})(?:19|20)\d{2}(?!\p{N})/gu,
  /(?<!\p{N})\d{6,}(?!\p{N})/gu,
  new RegExp(`${EDGE}(?:wintersemester|summersemester|sommersemester)${END}`, "giu"),
  /[()[\]]/g,
];

export function cleanedName(text: string): string {
  let out = text;
  for (const pattern of REMOVALS) out = out.replace(pattern, " ");
  out = out.replace(/\s+/g, " ").trim();
  return out === "" ? text.trim() : out;
}

const ROMAN_UPPER = /(?<![\p{L}\p{N}])(VIII|VII|VI|IV|IX|III|II|I|X|V)(?![\p{L}\p{N}])/gu;

function nameWordCount(name: string): number {
  return words(name).names.length;
}

// The short name a course is shown under; `names` are the notebook names
// (the current notebook's included).
export function displayName(course: Pick<Course, "fullname" | "shortname">, names: string[]): string {
  const text = course.fullname !== "" ? course.fullname : course.shortname;
  const folded = fold(text);
  let base: string;
  if (
    /cad(\/td|\s+td)/.test(folded) ||
    folded.includes("technical drawing") ||
    folded.includes("technisches zeichnen")
  ) {
    base = "CAD & Technical Drawing";
  } else if (/(^|[^a-z0-9])precourse([^a-z0-9]|$)/.test(folded) && /(^|[^a-z0-9])math/.test(folded)) {
    base = "Math Precourse";
  } else {
    const fitting = [...names, ...KNOWN_COURSE_NAMES]
      .filter((candidate) => candidate.trim() !== "" && compatible(candidate, text))
      .sort((a, b) => nameWordCount(b) - nameWordCount(a) || b.length - a.length);
    base = fitting[0] ?? cleanedName(text);
  }
  base = base.replace(ROMAN_UPPER, (numeral: string) => ROMAN[numeral.toLowerCase()]);
  const foldedWords = folded.split(/[^a-z0-9]+/);
  const has = (list: string[]) => list.some((w) => foldedWords.includes(w));
  const exercise = has(["ubung", "uebung", "ubungen", "uebungen", "exercise", "exercises"]);
  const tutorial = has(["tutorial", "tutorials", "tutorium"]);
  if ((exercise || tutorial) && !base.endsWith(" – Exercise") && !base.endsWith(" – Tutorial")) {
    base += tutorial ? " – Tutorial" : " – Exercise";
  }
  return base;
}

export interface NotebookNames {
  names: string[];
  byCourse: Map<number, string>;
}

// The name a course is shown under: the notebook linked to it when its name
// fits the course, else the display name.
export function shownName(
  course: Course,
  notebookNames: NotebookNames,
  current: { name: string; courseId: number | null } | null,
): string {
  const text = course.fullname !== "" ? course.fullname : course.shortname;
  const linked = current && current.courseId === course.id ? current.name : notebookNames.byCourse.get(course.id);
  if (linked !== undefined && compatible(linked, text)) return linked;
  const names = current ? [...notebookNames.names, current.name] : notebookNames.names;
  return displayName(course, names);
}

// A notebook's name for matching: the folder after "lectures", else the tile's name.
export function notebookNameOf(tile: Pick<HomeTile, "path" | "name">): string {
  const parts = tile.path.replace(/[/\\]+$/, "").split(/[/\\]/);
  const at = parts.findIndex((part) => part.toLowerCase() === "lectures");
  const name = at >= 0 && at + 1 < parts.length ? parts[at + 1] : tile.name;
  return name.trim();
}

function notebookTiles(tiles: HomeTile[]): HomeTile[] {
  return tiles.flatMap((tile) =>
    tile.kind === "group" ? notebookTiles(tile.group_items ?? []) : tile.kind === "notebook" ? [tile] : [],
  );
}

// The names of Home's notebooks and the course each is linked to. Errors
// count as no tiles and no course.
export async function collectNotebookNames(
  getHomeTiles: () => Promise<HomeTile[]>,
  getNotebookMoodle: (path: string) => Promise<number | null>,
): Promise<NotebookNames> {
  const tiles = await getHomeTiles().catch(() => [] as HomeTile[]);
  const names: string[] = [];
  const byCourse = new Map<number, string>();
  for (const tile of notebookTiles(tiles)) {
    if (tile.missing) continue;
    const name = notebookNameOf(tile);
    if (name === "") continue;
    if (!names.includes(name)) names.push(name);
    const id = await getNotebookMoodle(tile.path).catch(() => null);
    if (id !== null && id > 0 && !byCourse.has(id)) byCourse.set(id, name);
  }
  return { names, byCourse };
}
