/// <reference types="vite/client" />
declare const __TN_CHAT_SITES__: string;
