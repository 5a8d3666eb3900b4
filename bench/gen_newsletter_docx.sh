#!/usr/bin/env bash
# gen_newsletter_docx.sh N OUT.docx: a newsletter DOCX of N pages. Each page
# holds a one-column heading section, a two-column section of about one
# and a half columns of text, and a continuous break to a one-column
# closing line, so that every page balances its columns once: the
# document the column timing converts.
set -euo pipefail
n=${1:?pages} out=$(realpath -m "${2:?output file}")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/_rels" "$dir/word"
rel=http://schemas.openxmlformats.org/officeDocument/2006/relationships
ns="xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:r=\"$rel\""
cat >"$dir/[Content_Types].xml" <<XML
<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>
XML
cat >"$dir/_rels/.rels" <<XML
<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="$rel/officeDocument" Target="word/document.xml"/></Relationships>
XML
page='<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/>'
sect() { printf '<w:sectPr><w:type w:val="%s"/>%s%s</w:sectPr>' "$1" "$page" "${2:-}"; }
words="alpha river stone quiet garden paper window yellow market silver orange letter bridge winter castle"
text="$words $words"
{
  printf '<?xml version="1.0" encoding="UTF-8"?><w:document %s><w:body>' "$ns"
  for ((i = 1; i <= n; i++)); do
    printf '<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="12" w:space="1" w:color="000000"/></w:pBdr>%s</w:pPr>' "$(sect nextPage)"
    printf '<w:r><w:rPr><w:sz w:val="36"/></w:rPr><w:t>Issue %d</w:t></w:r></w:p>' "$i"
    for ((k = 1; k <= 14; k++)); do
      if ((k < 14)); then
        printf '<w:p><w:r><w:t>Story %d.%d: %s</w:t></w:r></w:p>' "$i" "$k" "$text"
      else
        printf '<w:p><w:pPr>%s</w:pPr><w:r><w:t>Story %d.%d: %s</w:t></w:r></w:p>' \
          "$(sect continuous '<w:cols w:num="2" w:space="720"/>')" "$i" "$k" "$text"
      fi
    done
    if ((i < n)); then
      printf '<w:p><w:pPr>%s</w:pPr><w:r><w:t>End of issue %d.</w:t></w:r></w:p>' "$(sect continuous)" "$i"
    else
      printf '<w:p><w:r><w:t>End of issue %d.</w:t></w:r></w:p>%s' "$i" "$(sect continuous)"
    fi
  done
  printf '</w:body></w:document>\n'
} >"$dir/word/document.xml"
rm -f "$out"
(cd "$dir" && timeout 60 zip -qX -r "$out" "[Content_Types].xml" _rels word)
