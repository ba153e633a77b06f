// Helpers every page script of the Moodle browser carries.

export interface SiteArgs {
  moodleDomain: string;
  federationDomain: string;
}

export const commonParts = {
  collapse(text: string | null | undefined): string {
    return String(text ?? "")
      .replace(/\s+/g, " ")
      .trim();
  },
  hostUnder(host: string, domain: string): boolean {
    const h = String(host).toLowerCase().replace(/\.+$/, "");
    return domain !== "" && (h === domain || h.endsWith("." + domain));
  },
  signInPage(url: { hostname: string; pathname: string }, federationDomain: string): boolean {
    return (
      this.hostUnder(url.hostname, federationDomain) || /\/(login|auth|idp|shibboleth|saml)(\/|$)/i.test(url.pathname)
    );
  },
  frame(run: () => void): void {
    if (typeof window.requestAnimationFrame === "function") window.requestAnimationFrame(() => run());
    else setTimeout(run, 16);
  },
  post(message: Record<string, unknown>): Promise<unknown> {
    const post = (window as unknown as { tessarinePost?: (m: unknown) => Promise<unknown> }).tessarinePost;
    return typeof post === "function" ? Promise.resolve(post(message)) : Promise.resolve(null);
  },
};

export type CommonParts = typeof commonParts;

// Texts compared without accents, with "ß" as "ss" and in lower case, for
// the scripts that match German and English words.
export const foldParts = {
  fold(text: string): string {
    return String(text)
      .normalize("NFD")
      .replace(/[\u0300-\u036f]/g, "")
      .replace(/ß/g, "ss")
      .toLowerCase();
  },
};
