#!/usr/bin/env bash
# word_peers.sh: installs the programs the Word bench tools compare with
# (LibreOffice Writer without its window, pandoc, antiword, catdoc, unrtf)
# through apt-get. A bench step only: no test needs them and scripts/setup
# does not install them.
set -euo pipefail
apt-get install -y --no-install-recommends libreoffice-writer-nogui pandoc antiword catdoc unrtf
