// The study tools' part of the frame: the study menu's actions, the quiz
// setup, the quiz results and the study desk, and what starting a quiz opens.

import { useEffect, useState } from "react";
import { renderArea } from "../../ask/capture/areaCapture";
import { openNoteQuizStore } from "../../study/quizStore";
import { startQuiz, type DeskRequest } from "../../study/startQuiz";
import type { HomeTile } from "../api";
import { openQuickCard, setStudyMenuActions, type AskOpenRequest, type NoteAreaRef } from "../screens";
import { Mount } from "./Mount";
import type { ViewLocation } from "./navigation";

function tileName(tiles: readonly HomeTile[], path: string): string | undefined {
  for (const tile of tiles) {
    if (tile.kind === "notebook" && tile.path === path) return tile.name;
    const inner = tile.group_items ? tileName(tile.group_items, path) : undefined;
    if (inner) return inner;
  }
  return undefined;
}

export function useStudy(deps: {
  location: ViewLocation;
  homeTiles: readonly HomeTile[];
  askOpen: boolean;
  toggleAsk: () => void;
  openAsk: (request: AskOpenRequest) => void;
  setHost: (host: string) => void;
  toast: (text: string) => void;
  openNote: (notePath: string, notebookPath?: string) => void;
}) {
  const [scope, setScope] = useState<{ area: NoteAreaRef | null } | null>(null);
  const [results, setResults] = useState(false);
  const [desk, setDesk] = useState<DeskRequest | null>(null);
  const { location } = deps;
  const notebook =
    location.view === "notebook"
      ? {
          path: location.path,
          name: tileName(deps.homeTiles, location.path) ?? location.path.split("/").filter(Boolean).at(-1) ?? "",
        }
      : null;
  const openNote = () => {
    const store = location.view === "home" ? null : openNoteQuizStore();
    return store ? { path: store.path, title: store.title } : null;
  };

  useEffect(() => {
    setStudyMenuActions({
      toggleAsk: deps.toggleAsk,
      quizMe: (area) => setScope({ area: openNote() ? (area ?? null) : null }),
      studySheet: () => {
        const note = openNote();
        setDesk({
          notebookPath: notebook?.path,
          notebookName: notebook?.name,
          notePaths: note ? [note.path] : [],
        });
      },
      reviewResults: () => setResults(true),
      askOpen: deps.askOpen,
    });
  });
  useEffect(() => () => setStudyMenuActions(null), []);

  return (
    <>
      <Mount name="studyMenu" props={{}} />
      {scope ? (
        <Mount
          name="quizScope"
          props={{
            hasNote: openNote() !== null,
            hasArea: scope.area !== null,
            onClose: () => setScope(null),
            onChoose: (choice) => {
              const area = scope.area;
              setScope(null);
              void startQuiz(choice, {
                note: openNote(),
                notebook,
                area,
                toast: deps.toast,
                openDesk: setDesk,
                openAsk: deps.openAsk,
                openQuickCard,
                renderArea,
              });
            },
          }}
        />
      ) : null}
      {results ? <Mount name="quizResults" props={{ onClose: () => setResults(false) }} /> : null}
      {desk ? (
        <Mount
          name="studyDesk"
          props={{
            ...desk,
            onClose: () => setDesk(null),
            onToast: deps.toast,
            onOpenNote: (notePath, notebookPath) => {
              setDesk(null);
              deps.openNote(notePath, notebookPath);
            },
            onAskHere: (host, paths, question) => {
              setDesk(null);
              deps.setHost(host);
              deps.openAsk({ host, notePaths: paths, question, send: true });
            },
          }}
        />
      ) : null}
    </>
  );
}
