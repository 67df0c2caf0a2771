export interface AboutComponent {
  readonly name: string;
  readonly licence: string;
  readonly note?: string;
  readonly link: string;
}

export const ABOUT_COMPONENTS: readonly AboutComponent[] = [
  { name: "PDF.js", licence: "Apache-2.0", note: "PDF rendering", link: "https://mozilla.github.io/pdf.js/" },
  { name: "pdf-lib", licence: "MIT", note: "PDF writing", link: "https://pdf-lib.js.org/" },
  { name: "HarfBuzz", licence: "MIT", note: "Text shaping and font subsetting", link: "https://harfbuzz.github.io/" },
  { name: "React", licence: "MIT", link: "https://react.dev/" },
  { name: "Radix UI", licence: "MIT", link: "https://www.radix-ui.com/" },
  { name: "GTK", licence: "LGPL-2.1-or-later", link: "https://www.gtk.org/" },
  { name: "WebKitGTK", licence: "LGPL-2.1 and BSD-2-Clause", link: "https://webkitgtk.org/" },
  { name: "libsodium", licence: "ISC", link: "https://libsodium.org/" },
  { name: "libsecret", licence: "LGPL-2.1-or-later", link: "https://gnome.pages.gitlab.gnome.org/libsecret/" },
  { name: "libsoup", licence: "LGPL-2.1-or-later", link: "https://libsoup.org/" },
  { name: "Poppler", licence: "GPL-2.0-or-later", note: "Printing", link: "https://poppler.freedesktop.org/" },
  { name: "JSON for Modern C++", licence: "MIT", link: "https://json.nlohmann.me/" },
  { name: "Noto Sans, Noto Sans Arabic, Noto Naskh Arabic, Noto Sans Coptic", licence: "OFL-1.1", link: "https://fonts.google.com/noto" },
  { name: "Amiri", licence: "OFL-1.1", link: "https://www.amirifont.org/" },
  { name: "Aref Ruqaa", licence: "OFL-1.1", link: "https://fonts.google.com/specimen/Aref+Ruqaa" },
  { name: "Caveat", licence: "OFL-1.1", link: "https://fonts.google.com/specimen/Caveat" },
  { name: "Great Vibes", licence: "OFL-1.1", link: "https://fonts.google.com/specimen/Great+Vibes" },
];

/** A link as shown: without its scheme prefix and trailing slash. */
export function displayLink(link: string): string {
  return link.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "").replace(/\/$/, "");
}
