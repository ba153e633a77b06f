// The study screens. Importing this module registers the study desk, the
// quiz setup and the quiz results with the frame.

import { registerScreen } from "../app/screens";
import { QuizResults } from "./QuizResults";
import { QuizScopeDialog } from "./QuizScopeDialog";
import { StudyDesk } from "./StudyDesk";
import "./study.css";

registerScreen("studyDesk", StudyDesk);
registerScreen("quizScope", QuizScopeDialog);
registerScreen("quizResults", QuizResults);
