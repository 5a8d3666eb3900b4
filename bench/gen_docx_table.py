#!/usr/bin/env python3
"""gen_docx_table.py ROWS OUT.docx [COLS]: writes a DOCX whose body is one
table of ROWS rows of COLS cells (3 by default) after two header rows
(w:tblHeader), single borders, for timing the table layout."""
import sys
import zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'


def cell(text, width=3000):
    return ('<w:tc><w:tcPr><w:tcW w:w="%d" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>%s</w:t></w:r></w:p></w:tc>'
            % (width, text))


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: gen_docx_table.py ROWS OUT.docx [COLS]")
    rows = int(sys.argv[1])
    cols = int(sys.argv[3]) if len(sys.argv) == 4 else 3
    borders = "".join('<w:%s w:val="single" w:sz="4" w:color="000000"/>' % side
                      for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    body = ['<w:tbl><w:tblPr><w:tblBorders>%s</w:tblBorders></w:tblPr><w:tblGrid>%s</w:tblGrid>'
            % (borders, '<w:gridCol w:w="3000"/>' * cols)]
    for h in range(2):
        body.append('<w:tr><w:trPr><w:tblHeader/></w:trPr>%s</w:tr>'
                    % "".join(cell("Head%d%d" % (h, c)) for c in range(cols)))
    for i in range(rows):
        body.append("<w:tr>%s</w:tr>" % "".join(cell("row %d cell %d" % (i, c)) for c in range(cols)))
    body.append("</w:tbl><w:p/>")
    body.append('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" '
                'w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr>')
    document = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document %s %s><w:body>%s</w:body></w:document>' % (
        W, R, "".join(body))
    types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
             'content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
             'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName='
             '"/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.'
             'document.main+xml"/></Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
            '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
            '2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>')
    with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels)
        z.writestr("word/document.xml", document)


if __name__ == "__main__":
    main()
