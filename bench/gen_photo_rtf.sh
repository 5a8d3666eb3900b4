#!/usr/bin/env bash
# Makes the RTF pictures bench: COUNT (10) RTF files of 10 to 30 photo-like
# pictures each between paragraphs of text, written as DOCX files with
# inline pictures (PNG, gradient and noise) and saved as RTF by LibreOffice,
# which writes each picture as hexadecimal data the way Word does.
#
#   gen_photo_rtf.sh OUTDIR [COUNT]
# Then: convert_document --framework-rtf --peers OUTDIR/*.rtf
set -euo pipefail
out=$(realpath -m "$1")
count=${2:-10}
command -v soffice >/dev/null || { echo "soffice is not installed (bench/word_peers.sh)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timeout 600 python3 - "$work" "$count" <<'PY'
import os, random, struct, sys, zipfile, zlib
root, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(150)
def png(w, h, seed):
    # A gradient with noise: photo-like enough for the codecs.
    r = random.Random(seed)
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            n = r.randrange(48)
            row += bytes(((x + n + seed * 7) & 255, (y + n) & 255, ((x ^ y) + n) & 255))
        rows.append(b'\0' + bytes(row))
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b''))
pictures = [png(320, 240, k) for k in range(30)]
W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
words = 'alpha river stone quiet garden paper window yellow market silver orange letter'.split()
for f in range(count):
    n = 10 + (f * 20) // max(1, count - 1)
    body, rels = [], []
    for k in range(n):
        text = ' '.join(rnd.choice(words) for _ in range(60))
        body.append('<w:p><w:r><w:t>%s</w:t></w:r></w:p>' % text)
        rid = 'rIdP%d' % k
        rels.append('<Relationship Id="%s" Type="%s/image" Target="media/p%d.png"/>' % (rid, R, k))
        emu = 9525
        body.append(
            '<w:p><w:r><w:drawing><wp:inline><wp:extent cx="%d" cy="%d"/><wp:docPr id="%d" name="p%d"/>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">'
            '<pic:pic><pic:nvPicPr><pic:cNvPr id="%d" name="p%d.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            '<pic:blipFill><a:blip r:embed="%s"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r></w:p>' % (320 * emu, 240 * emu, k + 1, k, k + 1, k, rid, 320 * emu, 240 * emu))
    doc = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="%s" xmlns:r="%s" '
           'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
           'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
           'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>%s'
           '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
           'w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>'
           % (W, R, ''.join(body)))
    with zipfile.ZipFile(os.path.join(root, 'photos%02d.docx' % f), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml',
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>'
                   '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
        z.writestr('_rels/.rels',
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="rId1" Type="%s/officeDocument" Target="word/document.xml"/></Relationships>' % R)
        z.writestr('word/document.xml', doc)
        z.writestr('word/_rels/document.xml.rels',
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   + ''.join(rels) + '</Relationships>')
        for k in range(n):
            z.writestr('word/media/p%d.png' % k, pictures[k])
PY

profile=$(mktemp -d)
trap 'rm -rf "$work" "$profile"' EXIT
timeout 900 soffice -env:UserInstallation=file://"$profile" --headless --convert-to rtf --outdir "$out" "$work"/*.docx >/dev/null
ls "$out"/*.rtf
