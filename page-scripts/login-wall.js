/* Whether a chat site shows a sign-in page or wall instead of its chat.
   Carried inside every step script that needs it; installs nothing. The
   program writes the Google sign-in host into owGoogleSignInHost. */
function owGoogleSignInHost() {
  return "__TN_GOOGLE_SIGN_IN_HOST__";
}

function owLoginWall() {
  const address = String(location.href).toLowerCase();
  if (/\/(login|signin|sign-in|auth)(\/|\?|$)/.test(address)) return true;
  if (address.includes(owGoogleSignInHost()) || address.includes("servicelogin")) return true;
  const walls = ["log in", "sign in", "sign up", "continue with google", "continue with email", "continue with apple"];
  for (const el of document.querySelectorAll('button, a, [role="button"], h1, h2')) {
    const box = el.getBoundingClientRect();
    if (!(box.width > 8 && box.height > 8)) continue;
    let label = String(el.innerText || "").replace(/\s+/g, " ").trim();
    if (!label) label = String(el.getAttribute("aria-label") || "").replace(/\s+/g, " ").trim();
    label = label.toLowerCase();
    if (walls.includes(label)) return true;
    if ((el.tagName === "H1" || el.tagName === "H2") && (label.includes("sign in") || label.includes("log in"))) return true;
  }
  return false;
}
