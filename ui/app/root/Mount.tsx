// A mount point: renders the screen registered under the name, or nothing
// while that screen has not been built.

import { screenComponent, type ScreenName, type ScreenProps } from "../screens";

export function Mount<N extends ScreenName>({ name, props }: { name: N; props: ScreenProps[N] }) {
  const Screen = screenComponent(name);
  if (!Screen) return null;
  // The registry is typed per name; React's JSX cannot follow the generic.
  const Component = Screen as unknown as React.ComponentType<object>;
  return <Component {...(props as object)} />;
}
