#!/usr/bin/env bash
# gen_paged_docx.sh N OUT.docx: a DOCX of N pages (page breaks between
# paragraphs of 60 words) whose footer, as Word writes it, reads
# "Page {PAGE} of {NUMPAGES}" inside a content control, with a header on
# every page: the document the header and footer timing converts.
set -euo pipefail
n=${1:?pages} out=$(realpath -m "${2:?output file}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/_rels" "$dir/word/_rels"
rel=http://schemas.openxmlformats.org/officeDocument/2006/relationships
ns="xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:r=\"$rel\""
cat >"$dir/[Content_Types].xml" <<XML
<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/><Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/><Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/></Types>
XML
cat >"$dir/_rels/.rels" <<XML
<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="$rel/officeDocument" Target="word/document.xml"/></Relationships>
XML
cat >"$dir/word/_rels/document.xml.rels" <<XML
<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="$rel/header" Target="header1.xml"/><Relationship Id="rId2" Type="$rel/footer" Target="footer1.xml"/></Relationships>
XML
cat >"$dir/word/header1.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?><w:hdr $ns><w:p><w:r><w:t>Quarterly report</w:t></w:r></w:p></w:hdr>
XML
field() {
  printf '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> %s </w:instrText></w:r>' "$1"
  printf '<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>'
}
{
  printf '<?xml version="1.0" encoding="UTF-8"?><w:ftr %s><w:sdt><w:sdtPr/><w:sdtContent><w:p><w:pPr><w:jc w:val="center"/></w:pPr>' "$ns"
  printf '<w:r><w:t xml:space="preserve">Page </w:t></w:r>%s<w:r><w:t xml:space="preserve"> of </w:t></w:r>%s' "$(field PAGE)" "$(field NUMPAGES)"
  printf '</w:p></w:sdtContent></w:sdt></w:ftr>\n'
} >"$dir/word/footer1.xml"
words="alpha river stone quiet garden paper window yellow market silver orange letter bridge winter castle"
text="$words $words $words $words"
{
  printf '<?xml version="1.0" encoding="UTF-8"?><w:document %s><w:body>' "$ns"
  for ((i = 1; i <= n; i++)); do
    printf '<w:p><w:r><w:t>Page %d: %s</w:t></w:r>' "$i" "$text"
    ((i < n)) && printf '<w:r><w:br w:type="page"/></w:r>'
    printf '</w:p>'
  done
  printf '<w:sectPr><w:headerReference w:type="default" r:id="rId1"/><w:footerReference w:type="default" r:id="rId2"/>'
  printf '<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>\n'
} >"$dir/word/document.xml"
rm -f "$out"
(cd "$dir" && timeout 60 zip -qX -r "$out" "[Content_Types].xml" _rels word)
