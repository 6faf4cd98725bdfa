#!/usr/bin/env python3
"""Writes a deterministic English-like text with CR LF line breaks, for benchmarks.

Usage: gen_text.py SIZE_IN_BYTES OUTPUT

Words follow a Zipf-like frequency over a common vocabulary (with contractions and
hyphenated words), sentences start with a capital and end in a full stop, commas appear
within sentences, and lines wrap near 72 characters. The same size always gives the same
bytes. The text never holds an apostrophe or hyphen standing alone, so its word count can
be checked with plain tools.
"""
import random
import sys

VOCABULARY = """
the of and to a in is it you that he was for on are with as I his they be at one have this
from or had by hot word but what some we can out other were all there when up use your how
said an each she which do their time if will way about many then them write would like so
these her long make thing see him two has look more day could go come did number sound no
most people my over know water than call first who may down side been now find any new work
part take get place made live where after back little only round man year came show every
good me give our under name very through just form sentence great think say help low line
differ turn cause much mean before move right boy old too same tell does set three want air
well also play small end put home read hand port large spell add even land here must big
high such follow act why ask men change went light kind off need house picture try us again
animal point mother world near build self earth father head stand own page should country
found answer school grow study still learn plant cover food sun four between state keep eye
never last let thought city tree cross farm hard start might story saw far sea draw left late
run don't while press close night real life few north open seem together next white children
begin got walk example ease paper group always music those both mark often letter until mile
river car feet care second book carry took science eat room friend began idea fish mountain
stop once base hear horse cut sure watch color face wood main enough plain girl usual young
ready above ever red list though feel talk bird soon body dog family direct pose leave song
measure door product black short numeral class wind question happen complete ship area half
rock order fire south problem piece told knew pass since top whole king space heard best hour
better true during hundred five remember step early hold west ground interest reach fast verb
sing listen six table travel less morning ten simple several vowel toward war lay against
pattern slow center love person money serve appear road map rain rule govern pull cold notice
voice unit power town fine certain fly fall lead cry dark machine note wait plan figure star
box noun field rest correct able pound done beauty drive stood contain front teach week final
gave green oh quick develop ocean warm free minute strong special mind behind clear tail
produce fact street inch multiply nothing course stay wheel full force blue object decide
surface deep moon island foot system busy test record boat common gold possible plane stead
dry wonder laugh thousand ago ran check game shape equate hot miss brought heat snow tire
bring yes distant fill east paint language among it's isn't can't won't they're we're
well-known so-called long-term self-made one-way mother-in-law theme there's other's
""".split()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_text.py SIZE_IN_BYTES OUTPUT")
    size = int(sys.argv[1])
    rng = random.Random(20240601)
    # Zipf-like: the k-th word is about 1/(k+1) as frequent as the first.
    weights = [1.0 / (k + 1) for k in range(len(VOCABULARY))]
    cumulative = []
    total = 0.0
    for w in weights:
        total += w
        cumulative.append(total)

    written = 0
    with open(sys.argv[2], "wb") as out:
        line = []
        linelength = 0
        sentencestart = True
        while written < size:
            batch = rng.choices(VOCABULARY, cum_weights=cumulative, k=100000)
            punct = rng.choices((" ", ", ", ". "), weights=(85, 9, 6), k=100000)
            parts = []
            for word, sep in zip(batch, punct):
                if sentencestart:
                    word = word[0].upper() + word[1:]
                sentencestart = sep == ". "
                piece = word + sep.rstrip(" ")
                if linelength + len(piece) + 1 > 72 and line:
                    parts.append(" ".join(line))
                    parts.append("\r\n")
                    line = []
                    linelength = 0
                line.append(piece)
                linelength += len(piece) + 1
            chunk = "".join(parts).encode("ascii")
            if written + len(chunk) > size:
                chunk = chunk[: size - written]
            out.write(chunk)
            written += len(chunk)


if __name__ == "__main__":
    main()
