#!/usr/bin/env python3
"""gen_photo_docx.py OUTDIR [COUNT]: writes COUNT (20 by default) DOCX files
OUTDIR/photos-NN.docx holding 5 to 50 photo-like JPEGs each (smooth colour
fields with grain, made with cjpeg), about 3 MB a file, for timing the
picture road. Photos stand on their own lines with a caption; every third
one floats at the right margin with the caption text wrapped round it."""
import os
import random
import subprocess
import sys
import tempfile
import zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
DRAWING = ('xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
           'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
           'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"')
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
WORDS = "alpha river stone quiet garden paper window yellow market silver orange letter bridge winter castle".split()


def photo(path, width, height, rng):
    """A PPM of smooth colour bands with low-bit grain, turned into a JPEG."""
    base = [rng.randrange(40, 200) for _ in range(6)]
    rows = []
    for band in range(8):
        shade = bytearray()
        for x in range(width):
            t = x / max(1, width - 1)
            shade += bytes(((int(base[c] * (1 - t) + base[c + 3] * t) + band * 9) & 0xE0) for c in range(3))
        rows.append(int.from_bytes(shade, "big"))
    size = width * 3
    with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as ppm:
        ppm.write(b"P6 %d %d 255\n" % (width, height))
        mask = int.from_bytes(b"\x1f" * size, "big")
        for y in range(height):
            grain = int.from_bytes(rng.randbytes(size), "big") & mask
            ppm.write((rows[y * 8 // height] | grain).to_bytes(size, "big"))
    try:
        with open(path, "wb") as out:
            subprocess.run(["cjpeg", "-quality", "88", ppm.name], stdout=out, check=True, timeout=120)
    finally:
        os.unlink(ppm.name)


def drawing(rid, k, cx, cy, floating):
    graphic = ('<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
               '<pic:nvPicPr><pic:cNvPr id="%d" name="photo%d.jpeg"/><pic:cNvPicPr/></pic:nvPicPr>'
               '<pic:blipFill><a:blip r:embed="%s"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
               '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%d" cy="%d"/></a:xfrm>'
               '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
               % (k, k, rid, cx, cy))
    doc = '<wp:docPr id="%d" name="Photo %d"/>' % (k, k)
    if floating:
        return ('<w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" '
                'relativeHeight="%d" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">'
                '<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="margin"><wp:align>right</wp:align>'
                '</wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
                '<wp:extent cx="%d" cy="%d"/><wp:effectExtent l="0" t="0" r="0" b="0"/>'
                '<wp:wrapSquare wrapText="bothSides"/>%s%s</wp:anchor></w:drawing></w:r>'
                % (k, cx, cy, doc, graphic))
    return ('<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="%d" cy="%d"/>'
            '<wp:effectExtent l="0" t="0" r="0" b="0"/>%s%s</wp:inline></w:drawing></w:r>' % (cx, cy, doc, graphic))


def document(path, photos, rng, work):
    rels, body, media = [], [], []
    for k in range(1, photos + 1):
        # About 3 MB of pictures a file, whatever their number (the grain
        # takes some 0.28 bytes a pixel).
        pixels = int(3_000_000 / photos / 0.28)
        width = max(160, int((pixels * 4 / 3) ** 0.5)) // 8 * 8
        height = width * 3 // 4
        name = "photo%d.jpeg" % k
        photo(os.path.join(work, name), width, height, rng)
        media.append(name)
        rid = "rIdP%d" % k
        rels.append('<Relationship Id="%s" Type="%s/image" Target="media/%s"/>' % (rid, REL, name))
        floating = k % 3 == 0
        cx = (2_400_000 if floating else 5_400_000)
        cy = cx * 3 // 4
        text = " ".join(rng.choice(WORDS) for _ in range(90 if floating else 30))
        if floating:
            body.append('<w:p>%s<w:r><w:t xml:space="preserve">Photo %d. %s</w:t></w:r></w:p>'
                        % (drawing(rid, k, cx, cy, True), k, text))
        else:
            body.append('<w:p><w:pPr><w:jc w:val="center"/></w:pPr>%s</w:p>' % drawing(rid, k, cx, cy, False))
            body.append('<w:p><w:r><w:t xml:space="preserve">Photo %d. %s</w:t></w:r></w:p>' % (k, text))
    section = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" '
               'w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/content-types"><Default Extension="rels" ContentType="application/'
                   'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType='
                   '"application/xml"/><Default Extension="jpeg" ContentType="image/jpeg"/><Override PartName='
                   '"/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.'
                   'wordprocessingml.document.main+xml"/></Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships"><Relationship Id="rId1" Type="%s/officeDocument" '
                   'Target="word/document.xml"/></Relationships>' % REL)
        z.writestr("word/_rels/document.xml.rels",
                   '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
                   'package/2006/relationships">%s</Relationships>' % "".join(rels))
        z.writestr("word/document.xml",
                   '<?xml version="1.0" encoding="UTF-8"?><w:document %s %s %s><w:body>%s%s</w:body></w:document>'
                   % (W, R, DRAWING, "".join(body), section))
        for name in media:
            # JPEG data does not deflate.
            z.write(os.path.join(work, name), "word/media/" + name, compress_type=zipfile.ZIP_STORED)
            os.unlink(os.path.join(work, name))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: gen_photo_docx.py OUTDIR [COUNT]")
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 20
    os.makedirs(out, exist_ok=True)
    rng = random.Random(144)
    with tempfile.TemporaryDirectory() as work:
        for i in range(count):
            photos = 5 + (45 * i) // max(1, count - 1)
            document(os.path.join(out, "photos-%02d.docx" % (i + 1)), photos, rng, work)


if __name__ == "__main__":
    main()
