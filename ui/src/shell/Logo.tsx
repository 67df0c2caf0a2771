export function Logo({ size = 64 }: { size?: number }) {
  return (
    <svg className="logo" width={size} height={size} viewBox="0 0 64 64" aria-hidden="true">
      <path d="M14 6h26l12 12v38a2 2 0 0 1-2 2H14a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2z" fill="var(--logo-page)" />
      <path d="M40 6v10a2 2 0 0 0 2 2h10z" fill="var(--logo-fold)" />
      <path d="M22 24v24M22 36l12-12M26 33l10 15" stroke="var(--accent)" strokeWidth="5" strokeLinecap="round" fill="none" />
    </svg>
  );
}
