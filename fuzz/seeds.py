#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora, fuzz/corpus/TARGET/, from the program's own tables
(the counting and replacement examples, the stored pairs, the companion's command lines, the
code page's special bytes, the settings file's keys, the history files of the tests, edits of
a panel's text). Run it again after changing a table; the files are kept in the
repository so that every bounded run starts from them."""
import hashlib
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Counting: (text, word, match case, whole words)
COUNTS = [
    (b"", b"x", 0, 0),
    (b"one two", b"", 0, 0),
    (b"  one   two  ", b"one", 0, 1),
    (b"don't", b"don", 1, 1),
    (b"well-known", b"well", 1, 1),
    (b"a - b", b"-", 1, 1),
    (b"a -b", b"a", 1, 0),
    (b"a- b", b"a-", 1, 1),
    (b"a -- b", b"--", 1, 1),
    (b"-", b"-", 1, 1),
    (b"- ", b"-", 1, 1),
    (b"a -", b"-", 1, 1),
    (b"rock 'n' roll", b"'n'", 1, 1),
    (b"a\tb", b"a", 1, 1),
    (b"a,b a.b a/b a&b a%b", b"b", 0, 1),
    (b"line1\r\nline2", b"\r\n", 1, 0),
    (b"a\xa7b a\xb0b", b"b", 1, 1),
    (b"it's a well-known fact - really", b"well-known", 0, 1),
    (b"the cat and the hat", b"the", 0, 0),
    (b"The theme the", b"the", 0, 1),
    (b"The theme the", b"the", 1, 0),
    (b"abab", b"ab", 1, 0),
    (b"banana", b"ana", 1, 0),
    (b"x y x", b"x", 1, 0),
    (b"cat", b"t", 1, 0),
    (b"b", b"b", 1, 0),
    (b"ice cream", b"ice cream", 1, 1),
    (b"no, no,no", b"no", 0, 1),
    (b"don't don", b"don", 1, 1),
    (b"word - word", b"word", 1, 1),
    (b" - ", b"x", 1, 1),
    (b"\xe4 \xc4 \xc4x", b"\xe4", 0, 0),
    # Runs across the 16-, 32- and 64-byte blocks.
    (b"a" * 130 + b" " + b"ab" * 40, b"aa", 0, 0),
    ((b"the-'x " * 40)[:257], b"the", 0, 1),
]

# Replacement: (text, from, to, match case)
REPLACEMENTS = [
    (b"a, b, c", b", ", b",", 1),
    (b"a, b", b", ", b"", 1),
    (b"x,", b", ", b",", 1),
    (b"a", b", ", b",", 1),
    (b"aaa", b"aa", b"b", 1),
    (b"aaaa", b"aa", b"b", 1),
    (b"aa", b"a", b"aa", 1),
    (b"one, two,  three", b", ", b",", 1),
    (b"Line1\r\nLine2\r\n", b"\r\n", b", ", 1),
    (b"AbAB", b"ab", b"x", 0),
    (b"AbAB", b"ab", b"x", 1),
    # To longer than 16 bytes, no longer than From, and longer than From.
    (b"a" * 90, b"a" * 18, b"<-17-characters->", 1),
    (b"xx" + b"ab" * 70, b"ab", b"<a replacement of 24 b>", 0),
]

PAIRS = [b"", b"44&32", b"44", b"32", b"13&10", b"300", b"-1", b"256", b"&44", b"44&",
         b"44&32&1", b"4a", b"44 ", b"0044&0032", b"00440&0032", b"$2C&x20", b"2147483648",
         b"255&255"]

NUMBERS = [b"0", b"44", b"-1", b"+7", b"  12", b"\t-0", b"2147483647", b"-2147483648",
           b"2147483648", b"$FFFFFFFF", b"0x7fffffff", b"X1f", b"x", b"0x", b"$", b"12 ", b"1e3",
           b"--1", b"+", b""]

CLI = [
    [b"count", b"FILE"],
    [b"count", b"--word", b"the", b"--match-case", b"--whole-words", b"a", b"-"],
    [b"count", b"--word=the", b"--", b"-file"],
    [b"count", b"--match-case"],
    [b"count", b"--word", b""],
    [b"convert", b"--from", b", ", b"--to", b",", b"FILE"],
    [b"convert", b"--from=\\r\\n", b"--to=\\n", b"--ignore-case"],
    [b"convert", b"--from", b"\\x\\", b"--to", b"\\\\t"],
    [b"convert", b"--from", b"a", b"--to"],
    [b"convert", b"--from", b"a", b"--to", b"b", b"one", b"two"],
    [b"convert", b"--ignore-case=yes"],
    [b"--help"],
    [b"--version"],
    [b"-x"],
    [b"frobnicate"],
]

# The settings file: the one a first run writes, and the odd lines the tests read.
SETTINGS_FILES = [
    b"",
    b"[General]\r\nwork folder=D:\\Tools\r\nwrap lines=1\r\n[Count]\r\nspecific words=0\r\n"
    b"word=\r\nmatch case=0\r\nwhole words=1\r\ntype count=0\r\n[Convert]\r\nf12=44&32\r\n"
    b"t12=44\r\nf13=44&32\r\nt13=32\r\n",
    b"; a comment=1\r\norphan=before any section\r\n[ general ] trailing text\n"
    b"  Work Folder =  /home/me/texts \t\n# hash=comment\rempty=\r\nquoted=\"  kept  \"\r\n"
    b"no equals sign\r\n=no name\r\neq=a=b\r\n[count\r\nword=first\r\n[GENERAL]\r\n"
    b"wrap lines=0\r\nwork folder=second, not read\r\n",
    b"\xef\xbb\xbf; my settings\r\n[Count]\r\n  Word = old \r\n; keep me\r\n\r\n[Other]\r\n"
    b"x = 1\r\n[count]\r\nmatch case=1\r\n",
    b"[A]\nk=1\rl=2\r\n\n",
    b"[Count\r\nword=a\r\n[Count]\r\nWORD=b",
    b"[]\r\n=x\r\n k =\x00v\r\n[\xff\xfe]\r\n\xc3\xa9=\xe9\r\n",
]
# (section, key, value, choices): bit 0 takes a key of the file, bit 1 repeats the value.
SETTINGS_WRITES = [
    (b"General", b"work folder", b"/home/me/texts", 0),
    (b"General", b"wrap lines", b"0", 0),
    (b"Count", b"word", b"the", 0),
    (b"Count", b"Word", b"  blanks at both ends\t", 0),
    (b"Count", b"type count", b"1", 0),
    (b"Convert", b"f12", b"44&32", 0),
    (b"Other", b"y", b"line\r\nbreak", 0),
    (b"[odd;#", b"k;#[", b"=v", 0),
    (b"x", b"y", b"a=b;c#d[e]", 1),
    (b"Count", b"word", b"\xc3\xa9" * 60, 2),
    (b"Count", b"word", b"\xe9" * 100, 3),
    (b"Count", b"word", b"x" * 100 + b"\xe2\x82\xac", 2),
    (b"S", b" padded", b"v", 0),
    (b"a]b", b"k", b"v", 0),
]

# History files, as the tests write them.
HISTORY_FILES = [
    b"",
    b"c:\\a.txt\r\n/home/b.txt\nthree\r\r\ncaf\xc3\xa9.txt\ncaf\xe9.txt\rlast\x00ignored\r\n",
    b"d:\\b.txt\r\nc:\\a.txt\r\n",
    b"one\r\ntwo\r\nthree\r\nfour\r\n",
    b"abcdefghij\r\nR&D.txt\r\n",
]
HISTORY_NUMBERS = [b"25\r\n", b" 0", b"100\r\nignored", b"$1F", b"\r\n7", b"seven", b"-1",
                   b"101", b"$FFFFFFFF", b"10000", b"0\r\n", b"10001", b"12abc", b"7\x00"]


def settings_case(section, key, value, choices, text):
    return bytes([len(section), len(key), len(value), choices]) + section + key + value + text


def textmodel_cases():
    def replace(pos, removed, added, whole=False):
        return bytes([1 if whole else 0, pos >> 8, pos & 255, removed, len(added)]) + added
    end, text, cut = b"\x02", b"\x03", lambda piece: bytes([6, piece - 1])
    # Typing, a line break, deleting, reading the whole text, pieces.
    yield (replace(0, 0, b"hello") + end + replace(5, 0, b"\r\n") + end + replace(7, 0, b"world")
           + end + replace(3, 2, b"") + end + text + cut(3) + cut(1))
    # One edit announced as two: all removed, then all put back with a change.
    yield replace(0, 0, b"abc") + end + replace(0, 3, b"") + replace(0, 0, b"abd") + end + text
    # Two edits together on both sides of each other; one that takes the other back.
    yield (replace(0, 0, b"0123456789") + end + replace(3, 2, b"ab") + replace(2, 4, b"Z") + end
           + replace(1, 0, b"XY") + replace(1, 2, b"") + end)
    # The same text again (no change); a new text sharing its ends with the old one.
    yield (replace(0, 0, b"hello there world") + end + replace(0, 17, b"hello there world", True)
           + end + replace(6, 6, b"", True) + end + text)
    # Beyond the record: a text of 1.2 MiB, replaced whole, then removed in large parts, alone
    # and after a small edit.
    yield (bytes([4, 215, 97, 13]) + end + bytes([4, 220, 98, 10]) + end + bytes([4, 0, 0, 0])
           + end)
    yield (bytes([4, 230, 13, 10]) + end + cut(255) + replace(0, 1, b"b") + bytes([5, 1, 0, 130])
           + end + bytes([4, 230, 97, 98]) + end + bytes([5, 0, 2, 200]) + replace(0, 1, b"d")
           + end + text + replace(1, 1, b"c") + end)
    # CR LF pairs across the cuts.
    yield replace(0, 0, b"abc\r\ndef\r\r\n\n\r\n") + cut(4) + cut(1) + cut(2) + end


def blocktext_cases():
    def replace(pos, removed, added, op=0):
        return bytes([op, pos >> 8, pos & 255, removed, len(added)]) + added
    def keys(text):
        return b"".join(b"\x01\x04" if c == 13 else b"\x01\x00" + bytes([c]) for c in text)
    end, undo, redo, swap, brk = b"\x04", b"\x02", b"\x03", b"\x07", b"\x0a"
    def large(pos, removed_8k, added_1k, pattern=b"ab"):
        return bytes([5, pos >> 8, pos & 255, removed_8k, added_1k]) + pattern
    def built(*parts):
        return b"\x08" + bytes(parts)
    # Typing merged into steps, a line break, Backspace and Delete, undone and redone.
    yield (keys(b"hello\rworld") + end + b"\x01\x05\x01\x05" + end + undo + undo + redo + end
           + b"\x01\x07\x00\x02\x01\x06" + brk + keys(b"xy") + end + undo + undo + undo)
    # Edits across blocks: 130 KiB of lines added, cut in the middle, removed in large parts.
    yield (large(0, 0, 130, b"x\r") + end + replace(70000 >> 8, 10, b"\r\n\r\n") + end
           + large(30000, 2, 40) + end + undo + redo + large(0, 200, 0) + end + undo + end)
    # A new text by assign, with and without history; two edits as one step; clearundo.
    yield (replace(0, 0, b"one\ntwo\nthree") + end + replace(4, 3, b"2\n2", 6) + b"\x00" + end
           + replace(0, 3, b"", 6) + b"\x01" + end + undo
           + b"\x09" + replace(0, 0, b"a")[1:] + replace(2, 1, b"bc")[1:] + end + undo + redo
           + b"\x0b" + undo)
    # Exchanges with the second model, edited in between.
    yield (replace(0, 0, b"left\r\n") + end + swap + end + replace(0, 0, b"right") + end + swap
           + end + undo + swap + undo + end)
    # Built from parts, small and beyond a block, then edited.
    yield (large(0, 0, 200, b"\n.") + end + built(3, 1, 255, 0, 7, 251) + end
           + replace(100, 5, b"") + end + undo + keys(b"z") + end)


def engine_case(text, word, to, flags, seed=0):
    return bytes([flags, len(word), len(to), seed]) + word + to + text


def livecount_case(word, flags, edits):
    out = bytes([flags, len(word)]) + word
    for pos, removed, added, how in edits:
        out += struct.pack(">H", pos) + bytes([removed, len(added), how]) + added
    return out


def cp1252_cases():
    yield bytes(range(256))
    yield b"line1\r\nline2\rline3\nline4\r\r\n\n"
    # UTF-16LE: the characters the code page maps above U+00FF, line and paragraph
    # separators, a surrogate pair and lone surrogates, a character it lacks.
    text = "\u20ac \u2018q\u2019 \u2026 \u0178\u017e\u0081\u2028x\u2029y\r\nz \U0001F600 \u4e2d"
    yield text.encode("utf-16-le") + b"\x00\xd8a\x00\x00\xdc"


def utf8_cases():
    texts = ["caf\u00e9 na\u00efve \u00a7 d\u00e9j\u00e0\r\n".encode(),
             "\u65e5\u672c\u8a9e \U0001F600\u00b0x\r\n\u00e7\u00e7".encode(),
             b"\xc3\xa9\xc3\xa9\xa7\xc2 \xe2\x82\xed\xa0\x80\xf4\x90\x80\x80\x00\r\n\xf0\x9f\x98",
             "\u00e9".encode() * 70 + b"\xe9" + "a\u00b0b".encode() * 30]
    words = [b"\xc3\xa9", b"\xa7", b"\xc3", "\u00e9t\u00e9".encode(), b"a", b"\xf0\x9f\x98\x80"]
    for i, t in enumerate(texts):
        for j, w in enumerate(words):
            yield engine_case(t, w, b"#", (i + j) % 4, seed=i * 7 + j)


def fileformat_cases():
    def u16(text, be):
        return (b"\xfe\xff" if be else b"\xff\xfe") + text.encode("utf-16-be" if be else "utf-16-le")
    files = [
        b"", b"a\r\nb\r\n", b"a\nb\n\n", b"a\rb\r\r", b"word", b"\n\n",
        b"caf\xe9\nna\xefve \x80 \x81\x9f\n", b"\xef\xbb\xbfcaf\xc3\xa9\n",
        b"na\xc3\xafve caf\xe9 \xe2\x82\xac\r", b"a\x00b\r\n\x00",
        b"a\r\nb\nc\n", b"a\nb\r", b"a\r\r\n", b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff",
        b"\xef\xbb", u16("h\u00e9\r\n\u20ac\r\n\U0001F600", False),
        u16("a\rb\u4e2d\r", True), u16("a\r", False) + b"\n", u16("a\nb", True) + b"\r",
        b"\xff\xfea\x00\x00\xd8\n\x00\x00\xdc\n\x00",
        # Blocks of Western letters and line ends across the 16-byte blocks.
        ("d\u00e9j\u00e0 \u00fcber caf\u00e9 \u00e7a\n" * 8).encode("cp1252"),
        ("d\u00e9j\u00e0 \u00fcber caf\u00e9 \u00e7a\r\n" * 8).encode(),
        b"x" * 15 + b"\r\n" + b"y" * 14 + b"\r\r\n\n" + b"z" * 40 + b"\r",
    ]
    for i, f in enumerate(files):
        yield bytes([255, i * 37 % 256]) + f
    # Read in a forced encoding: a mark of another one, UTF-16 without its mark.
    yield bytes([3, 5]) + b"h\x00i\x00\r\x00\n\x00"
    yield bytes([0, 9]) + b"\xef\xbb\xbfx\ny\n"
    yield bytes([1, 11]) + b"\xef\xbb\xbf\xe9\r"
    yield bytes([4, 13]) + b"\xff\xfe\x00a"


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for seed in seeds:
        name = hashlib.sha1(seed).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(seed)


def main():
    engine = [engine_case(t, w, b"", mc | ww << 1, seed=len(t) % 256) for t, w, mc, ww in COUNTS]
    engine += [engine_case(t, f, to, mc, seed=3) for t, f, to, mc in REPLACEMENTS]
    write("engine", engine)
    write("utf8", engine + list(utf8_cases()))

    livecount = []
    for t, w, mc, ww in COUNTS:
        if not t:
            continue
        half = len(t) // 2
        # Typed in two halves, a character deleted and retyped in the middle, all replaced.
        livecount.append(livecount_case(w, mc | ww << 1, [
            (0, 0, t[:half], 0), (half, 0, t[half:], 1), (half, 1, b"", 0),
            (half, 0, t[half:half + 1], 2), (0, 255, t[:255], 0)]))
    # The same edits handed over in many small pieces, as a panel's block model holds a text.
    write("livecount", livecount + [bytes([c[0] | 4 | (i % 8) << 3]) + c[1:]
                                    for i, c in enumerate(livecount)])

    write("pairs", PAIRS)
    write("numparse", NUMBERS)
    write("cli", [b"\0".join(args) for args in CLI])
    write("cp1252", list(cp1252_cases()))

    settings = [settings_case(*w, SETTINGS_FILES[1]) for w in SETTINGS_WRITES]
    settings += [settings_case(b"Count", b"word", b"new", i % 2, f) for i, f in
                 enumerate(SETTINGS_FILES)]
    write("settings", settings)
    # The limit first: that of the entries' number, of their length, and none.
    write("history", [struct.pack(">H", 100) + f for f in HISTORY_FILES + HISTORY_NUMBERS]
          + [struct.pack(">H", 10000) + n for n in HISTORY_NUMBERS]
          + [struct.pack(">H", 0) + b"0\r\n"])
    write("textmodel", list(textmodel_cases()))
    write("fileformat", list(fileformat_cases()))
    write("blocktext", list(blocktext_cases()))


if __name__ == "__main__":
    main()
