// The feedback mailbox as the screen reads it: the thread list of a
// `feedback_list` answer and the thread the reply card raises.

export interface FeedbackReply {
  author: string;
  body: string;
}

export interface FeedbackThread {
  id: string;
  body: string;
  unseen: boolean;
  replies: FeedbackReply[];
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The threads of an answer; an answer without them is an empty list. */
export function threadsOf(answer: unknown): FeedbackThread[] {
  if (!isRecord(answer) || !Array.isArray(answer.threads)) return [];
  return answer.threads.filter(isRecord).map((thread) => ({
    id: String(thread.id ?? ""),
    body: typeof thread.body === "string" ? thread.body : "",
    unseen: thread.unseen === true,
    replies: Array.isArray(thread.replies)
      ? thread.replies.filter(isRecord).map((reply) => ({
          author: typeof reply.author === "string" ? reply.author : "",
          body: typeof reply.body === "string" ? reply.body : "",
        }))
      : [],
  }));
}

/** The first unseen thread that has an answer, or null. */
export function cardThread(threads: readonly FeedbackThread[]): FeedbackThread | null {
  return threads.find((thread) => thread.unseen && thread.replies.length > 0) ?? null;
}

/** What "Send" sends: the text, with the details below a rule when they are wanted and loaded. */
export function messageBody(text: string, details: string | null, withDetails: boolean): string {
  const trimmed = text.trim();
  return withDetails && details !== null ? trimmed + "\n\n---\n" + details : trimmed;
}
