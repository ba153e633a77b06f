// The banners a Moodle pane shows while it signs in on its own and the user
// has to act: a typed two-factor code, the setup of automatic codes, a new
// password after the saved one was rejected, and the offer to save a typed
// sign-in. They belong to one pane instance, drawn under its status line.

import { useEffect, useRef, useState, type FormEvent } from "react";
import { api, type MoodleMessage, type TotpCode } from "../../app/api";
import { strings } from "../../app/strings";

interface Prompt {
  error: boolean;
  autoFailed: boolean;
  count: number;
}

interface Setup {
  phase: "find" | "confirm";
  error: string | null;
}

export interface BannerHost {
  /** The pane's start address, where setup ends. */
  startAddress: () => string;
  setStatus: (text: string) => void;
  /** True for an http(s) address on the Moodle host or under it. */
  onMoodle: (url: string) => boolean;
}

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The banners' state and their reactions to "moodle-msg"; render `view`. */
export function useBanners(host: BannerHost) {
  const hostRef = useRef(host);
  hostRef.current = host;
  const [prompt, setPrompt] = useState<Prompt | null>(null);
  const [code, setCode] = useState("");
  const [checking, setChecking] = useState(false);
  const typedPending = useRef(false);
  const [keySaved, setKeySaved] = useState(false);
  const [setup, setSetup] = useState<Setup | null>(null);
  const setupRef = useRef<Setup | null>(null);
  setupRef.current = setup;
  const [keyField, setKeyField] = useState("");
  const [current, setCurrent] = useState<TotpCode | null>(null);
  const [passwordShown, setPasswordShown] = useState(false);
  const [password, setPassword] = useState("");
  const [saving, setSaving] = useState(false);
  const [offer, setOffer] = useState(false);

  useEffect(() => {
    let alive = true;
    api.moodleTotpSaved().then(
      (saved) => alive && setKeySaved(saved === true),
      () => undefined,
    );
    api.moodleLoginRejected().then(
      (rejected) => alive && rejected === true && setPasswordShown(true),
      () => undefined,
    );
    return () => {
      alive = false;
    };
  }, []);

  // The current code while the key waits for its confirmation on the portal.
  const confirming = setup?.phase === "confirm";
  useEffect(() => {
    if (!confirming) {
      setCurrent(null);
      return;
    }
    let alive = true;
    const read = () =>
      api.moodleTotpCode().then(
        (now) => alive && setCurrent(now),
        () => undefined,
      );
    void read();
    const timer = setInterval(read, 1000);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, [confirming]);

  const submit = (digits: string) => {
    if (digits.length !== 6 || checking) return;
    setChecking(true);
    typedPending.current = true;
    api.moodleSubmitOtp(digits).catch((error: unknown) => {
      setChecking(false);
      hostRef.current.setStatus(errorText(error));
    });
  };

  const typeCode = (text: string) => {
    const digits = text.replace(/\D/g, "").slice(0, 6);
    setCode(digits);
    if (digits.length === 6) submit(digits);
  };

  const startSetup = () => {
    setPrompt(null);
    hostRef.current.setStatus("");
    setKeyField("");
    setSetup({ phase: "find", error: null });
    api.moodleTotpSetup(true).catch((error: unknown) => {
      setSetup((s) => (s ? { ...s, error: errorText(error) } : s));
    });
  };

  const endSetup = async (keep: boolean) => {
    await api.moodleTotpSetup(false).catch(() => undefined);
    if (!keep) {
      await api.moodleClearTotp().catch(() => undefined);
      setKeySaved(false);
    }
    setSetup(null);
    await api.moodleNav(hostRef.current.startAddress()).catch(() => undefined);
  };

  const useKey = (event: FormEvent) => {
    event.preventDefault();
    if (keyField.trim() === "") return;
    api.moodleSaveTotp(keyField).catch((error: unknown) => {
      setSetup((s) => (s ? { ...s, error: errorText(error) } : s));
    });
  };

  const savePassword = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = password.trim();
    if (trimmed === "" || saving) return;
    setSaving(true);
    api.moodleUpdatePassword(trimmed).then(
      () => {
        setSaving(false);
        setPasswordShown(false);
        setPassword("");
        hostRef.current.setStatus(strings.moodleSigningIn);
      },
      (error: unknown) => {
        setSaving(false);
        hostRef.current.setStatus(errorText(error));
      },
    );
  };

  const onMessage = (msg: MoodleMessage) => {
    switch (msg.type) {
      case "page":
        if (msg.phase === "finished" && typeof msg.url === "string" && hostRef.current.onMoodle(msg.url)) {
          typedPending.current = false;
          setPrompt(null);
          setPasswordShown(false);
          setPassword("");
        }
        break;
      case "login-mfa":
        if (msg.active === true) {
          hostRef.current.setStatus("");
          const error = typedPending.current;
          setPrompt((p) => ({ error, autoFailed: msg.autoFailed === true, count: (p?.count ?? 0) + 1 }));
          setCode("");
          setChecking(false);
          typedPending.current = false;
        } else {
          typedPending.current = false;
          setPrompt(null);
        }
        break;
      case "login-password-rejected":
        hostRef.current.setStatus("");
        setPasswordShown(true);
        break;
      case "totp-found":
        setKeySaved(true);
        setSetup((s) => ({ phase: "confirm", error: s?.error ?? null }));
        break;
      case "totp-error":
        if (setupRef.current) {
          const message = typeof msg.message === "string" ? msg.message : "";
          setSetup((s) => (s ? { ...s, error: message } : s));
        }
        break;
      case "login-save-offer":
        setOffer(true);
        break;
    }
  };

  const promptView = prompt ? (
    <form
      key={prompt.count}
      className="moodle-banner moodle-mfa"
      onSubmit={(e) => {
        e.preventDefault();
        submit(code);
      }}
    >
      <label className="moodle-banner-text" htmlFor="moodle-mfa-code">
        {prompt.error
          ? strings.moodleMfaRetry
          : prompt.autoFailed
            ? strings.moodleTotpRejected
            : strings.moodleMfaPrompt}
      </label>
      <input
        id="moodle-mfa-code"
        className="moodle-mfa-code"
        inputMode="numeric"
        autoComplete="one-time-code"
        placeholder="000000"
        maxLength={6}
        autoFocus
        aria-invalid={prompt.error}
        disabled={checking}
        value={code}
        onChange={(e) => typeCode(e.target.value)}
      />
      <button type="submit" disabled={code.length !== 6 || checking}>
        {checking ? strings.moodleMfaChecking : strings.moodleMfaConfirm}
      </button>
      {(!keySaved || prompt.autoFailed) && !setup ? (
        <button type="button" className="moodle-banner-link" onClick={startSetup}>
          {keySaved ? strings.moodleTotpRedo : strings.moodleTotpOffer}
        </button>
      ) : null}
    </form>
  ) : null;

  const shownCode = current ? `${current.code.slice(0, 3)} ${current.code.slice(3)}` : "";
  const setupView = setup ? (
    <div className="moodle-banner moodle-totp">
      {setup.phase === "find" ? (
        <>
          <strong>{strings.moodleTotpTitle}</strong>
          <p>{strings.moodleTotpFind}</p>
          <p className="moodle-banner-risk">{strings.moodleTotpRisk}</p>
          {setup.error ? <p className="moodle-banner-error">{setup.error}</p> : null}
          <form onSubmit={useKey}>
            <input
              className="moodle-totp-key"
              placeholder={strings.moodleTotpPaste}
              aria-label={strings.moodleTotpPaste}
              spellCheck={false}
              autoComplete="off"
              value={keyField}
              onChange={(e) => setKeyField(e.target.value)}
            />
            <button type="submit" disabled={keyField.trim() === ""}>
              {strings.moodleTotpUseKey}
            </button>
            <button type="button" onClick={() => void endSetup(keySaved)}>
              {strings.moodleTotpCancel}
            </button>
          </form>
        </>
      ) : (
        <>
          <strong>{strings.moodleTotpFoundTitle}</strong>
          <p>{strings.moodleTotpConfirm}</p>
          <p>{strings.moodleTotpBackup}</p>
          {current ? (
            <p className="moodle-totp-code" aria-label={"Current code " + current.code}>
              {shownCode} <span className="moodle-totp-left">{current.left}s</span>
            </p>
          ) : null}
          <div className="moodle-banner-actions">
            <button type="button" onClick={() => void api.moodleTotpFill().catch(() => undefined)}>
              {strings.moodleTotpRefill}
            </button>
            <button type="button" onClick={() => void endSetup(true)}>
              {strings.moodleTotpDone}
            </button>
            <button type="button" onClick={() => void endSetup(false)}>
              {strings.moodleTotpCancel}
            </button>
          </div>
        </>
      )}
    </div>
  ) : null;

  const passwordView = passwordShown ? (
    <form className="moodle-banner moodle-password" onSubmit={savePassword}>
      <strong>{strings.moodlePasswordFailed}</strong>
      <p>{strings.moodlePasswordHint}</p>
      <input
        type="password"
        placeholder={strings.moodlePasswordPlaceholder}
        aria-label={strings.moodlePasswordPlaceholder}
        autoComplete="current-password"
        disabled={saving}
        value={password}
        onChange={(e) => setPassword(e.target.value)}
      />
      <button type="submit" disabled={password.trim() === "" || saving}>
        {saving ? strings.moodlePasswordSaving : strings.moodlePasswordSave}
      </button>
      <button
        type="button"
        onClick={() => {
          setPasswordShown(false);
          setPassword("");
        }}
      >
        {strings.moodlePasswordCancel}
      </button>
    </form>
  ) : null;

  const offerView = offer ? (
    <div className="moodle-banner moodle-save-offer">
      <span>{strings.moodleSaveOffer}</span>
      <button
        type="button"
        onClick={() =>
          api.moodleSaveLogin().then(
            () => {
              setOffer(false);
              hostRef.current.setStatus(strings.moodleSaveDone);
            },
            (error: unknown) => hostRef.current.setStatus(errorText(error)),
          )
        }
      >
        {strings.moodleSaveYes}
      </button>
      <button
        type="button"
        onClick={() => {
          setOffer(false);
          void api.moodleDeclineLogin().catch(() => undefined);
        }}
      >
        {strings.moodleSaveNo}
      </button>
    </div>
  ) : null;

  const view = (
    <>
      {promptView}
      {setupView}
      {passwordView}
      {offerView}
    </>
  );
  return { onMessage, view };
}
