// Item ids made in the editor: "m" and one counter for the whole run.
let counter = 0;

export function nextMarkupId(): string {
  counter += 1;
  return `m${counter}`;
}
