// The Moodle site's hosts, compiled in from the same site file as the
// backend's, and the address rules the Moodle browser applies to them.

declare const __TN_MOODLE_SITE__: {
  moodle_domain: string;
  default_start_address: string;
  university_domain: string;
  federation_domain: string;
};

export interface MoodleSite {
  moodleDomain: string;
  startAddress: string;
  universityDomain: string;
  federationDomain: string;
}

export const site: MoodleSite = {
  moodleDomain: __TN_MOODLE_SITE__.moodle_domain.toLowerCase(),
  startAddress: __TN_MOODLE_SITE__.default_start_address,
  universityDomain: __TN_MOODLE_SITE__.university_domain.toLowerCase(),
  federationDomain: __TN_MOODLE_SITE__.federation_domain.toLowerCase(),
};

export function webOrigin(): string {
  try {
    return new URL(site.startAddress).origin;
  } catch {
    return "";
  }
}

export const courseAddress = (id: number) => `${webOrigin()}/course/view.php?id=${id}`;
export const dashboardAddress = () => `${webOrigin()}/my/`;

export function hostUnder(host: string, domain: string): boolean {
  const h = host.toLowerCase().replace(/\.+$/, "");
  return domain !== "" && (h === domain || h.endsWith(`.${domain}`));
}

export function parseAddress(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

const SIGN_IN_SEGMENT = /\/(login|auth|idp|shibboleth|saml)(\/|$)/i;

export function isSignInAddress(url: URL): boolean {
  return hostUnder(url.hostname, site.federationDomain) || SIGN_IN_SEGMENT.test(url.pathname);
}

/** "pluginfile.php", a resource view, or a file name ending in a known kind. */
export function looksLikeFile(address: string): boolean {
  const lower = address.toLowerCase();
  if (lower.includes("pluginfile.php") || lower.includes("/mod/resource/view.php")) return true;
  return /\.(pdf|png|jpe?g|gif|webp)([?#].*)?$/.test(lower);
}

/** The last path segment, percent-decoded; "file" for none or "view.php". */
export function fileNameOf(address: string): string {
  const url = parseAddress(address);
  const segment = url ? (url.pathname.split("/").pop() ?? "") : "";
  let name = segment;
  try {
    name = decodeURIComponent(segment);
  } catch {
    name = segment;
  }
  return name === "" || name === "view.php" ? "file" : name;
}
