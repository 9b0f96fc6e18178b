"""Prints deb-src entries (deb822) for the Debian package sources this machine already uses: the
same URIs, suites, components and keys as each configured `deb` entry, so `apt-get source` can
fetch the libraries' sources from the mirror the binary packages come from."""
import glob
import sys


def deb822_stanzas(text):
    stanza = {}
    for line in text.splitlines() + [""]:
        if line.startswith("#"):
            continue
        if not line.strip():
            if stanza:
                yield stanza
            stanza = {}
            continue
        if line[0] in " \t" and stanza:
            key = list(stanza)[-1]
            stanza[key] += "\n" + line
            continue
        key, _, value = line.partition(":")
        stanza[key.strip()] = value.strip()


def one_line_entries(text):
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) < 3 or words[0] != "deb":
            continue
        options = ""
        if words[1].startswith("["):
            end = next(i for i, w in enumerate(words) if w.endswith("]"))
            options = " ".join(words[1:end + 1])[1:-1]
            words = [words[0]] + words[end + 1:]
        stanza = {"URIs": words[1], "Suites": words[2], "Components": " ".join(words[3:])}
        for option in options.split():
            key, _, value = option.partition("=")
            if key == "signed-by":
                stanza["Signed-By"] = value
        yield stanza


def main():
    entries = []
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as f:
            for stanza in deb822_stanzas(f.read()):
                if "deb" in stanza.get("Types", "").split() and stanza.get("Enabled", "yes") != "no":
                    entries.append(stanza)
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            with open(path) as f:
                entries.extend(one_line_entries(f.read()))
        except OSError:
            pass
    seen = set()
    out = []
    for stanza in entries:
        # Only Debian's own archive: third-party repositories rarely publish sources.
        if "debian" not in stanza.get("URIs", ""):
            continue
        key = (stanza.get("URIs"), stanza.get("Suites"))
        if key in seen:
            continue
        seen.add(key)
        lines = ["Types: deb-src"]
        for field in ("URIs", "Suites", "Components", "Signed-By"):
            if field in stanza:
                lines.append(f"{field}: {stanza[field]}")
        out.append("\n".join(lines))
    if out:
        sys.stdout.write("# Added by Tapstrike's scripts/web: sources of the packages already used.\n")
        sys.stdout.write("\n\n".join(out) + "\n")


main()
