// Which addresses are conversations of a chat site: https, the host's own site
// and a path past "/chat/" (Claude), "/c/" (ChatGPT) or "/app/" (Gemini).
// Saved cards and remembered conversations arrive from notes and storage,
// so an address is reopened only when it passes this test.

import type { ChatHost } from "./runner";

const SHIPPED = "chatgpt=chatgpt.com,chatgpt_old=chat.openai.com,claude=claude.ai,gemini=gemini.google.com";

export function siteHosts(list: string = __TN_CHAT_SITES__ || SHIPPED): Record<string, string> {
  const sites: Record<string, string> = {};
  for (const pair of list.split(",")) {
    const [key, host] = pair.split("=");
    if (key && host) sites[key.trim()] = host.trim().toLowerCase();
  }
  return sites;
}

const sites = siteHosts();

function hostsOf(host: ChatHost): string[] {
  if (host === "chatgpt") return [sites.chatgpt, sites.chatgpt_old].filter(Boolean);
  return [sites[host]].filter(Boolean);
}

const PREFIX: Record<ChatHost, string> = { claude: "/chat/", chatgpt: "/c/", gemini: "/app/" };

export function isChatAddress(address: unknown, host: ChatHost): boolean {
  if (typeof address !== "string") return false;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol !== "https:" || url.username || url.password) return false;
  const name = url.hostname.toLowerCase();
  if (!hostsOf(host).some((site) => name === site || name.endsWith("." + site))) return false;
  const prefix = PREFIX[host];
  return url.pathname.startsWith(prefix) && url.pathname.length > prefix.length;
}
