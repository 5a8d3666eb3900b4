#!/usr/bin/env bash
# Makes the ZIP reader's bench archive: a DOCX-like package of about 50 MB,
# mostly pictures (JPEG and PNG, which zip stores or barely shrinks, and BMP,
# which it deflates) beside the usual XML parts, written with Info-ZIP's zip.
#
#   make_docx_like.sh OUT.docx [PICTURES]
set -euo pipefail
out=$(realpath -m "$1")
pictures=${2:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timeout 600 python3 - "$work" "$pictures" <<'PY'
import os, random, struct, sys, zlib
root, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(103)
def write(name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data.encode() if isinstance(data, str) else data)
def pixels(w, h):
    # A gradient with noise: photo-like enough for the codecs.
    rows = []
    for y in range(h):
        row = bytearray()
        for x in range(w):
            n = rnd.randrange(48)
            row += bytes(((x + n) & 255, (y + n) & 255, ((x ^ y) + n) & 255))
        rows.append(bytes(row))
    return rows
def png(w, h, rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + r for r in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 6)) + chunk(b'IEND', b''))
def bmp(w, h, rows):
    stride = (w * 3 + 3) & ~3
    body = b''.join(bytes(reversed(r)) + b'\0' * (stride - w * 3) for r in reversed(rows))
    return (b'BM' + struct.pack('<IHHI', 54 + len(body), 0, 0, 54) +
            struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(body), 3780, 3780, 0, 0) + body)
def ppm(w, h, rows):
    return b'P6\n%d %d\n255\n' % (w, h) + b''.join(rows)
rels, body = [], []
for i in range(1, count + 1):
    w, h = 400 + rnd.randrange(200), 300 + rnd.randrange(150)
    rows = pixels(w, h)
    kind = ('jpeg', 'png', 'bmp')[i % 3]
    name = 'image%d.%s' % (i, kind)
    if kind == 'png': write('word/media/' + name, png(w, h, rows))
    elif kind == 'bmp': write('word/media/' + name, bmp(w, h, rows))
    else: write('word/media/' + name[:-5] + '.ppm', ppm(w, h, rows))
    rels.append('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/%s"/>' % (i + 10, name))
    body.append('<w:p><w:r><w:drawing><a:blip r:embed="rId%d"/></w:drawing></w:r></w:p>' % (i + 10))
    body.extend('<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr><w:r><w:t>Paragraph %d of picture %d, some ordinary text.</w:t></w:r></w:p>' % (k, i) for k in range(150))
ns = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
write('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="png" ContentType="image/png"/><Default Extension="bmp" ContentType="image/bmp"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
write('_rels/.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
write('word/_rels/document.xml.rels', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' + ''.join(rels) + '</Relationships>')
write('word/document.xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document %s><w:body>%s<w:sectPr/></w:body></w:document>' % (ns, ''.join(body)))
PY

for p in "$work"/word/media/*.ppm; do
  timeout 60 cjpeg -quality 92 "$p" > "${p%.ppm}.jpeg"
  rm "$p"
done
rm -f "$out"
(cd "$work" && timeout 600 zip -q -r -X "$out" '[Content_Types].xml' _rels word)
ls -l "$out"
