#!/usr/bin/env bash
# Packs tests/sprites/data/sheet-src/*.png into a sprite sheet with a real
# packer from the npm registry (free-tex-packer-cli 0.3.0), rotation and
# trimming on, and writes sheet.plist + sheet.png into tests/sprites/data.
# The output is committed; tests never run this.
#
#   tools/sprite-fixtures/make-sheet.sh [WORKDIR]
#
# The packer's exporter for our property-list sheet format is the one of
# its predefined exporters that writes ".plist" files and allows rotation;
# it is picked out of the packer's own list rather than by name.
case "${1:-}" in -h|--help) exec python3 "$(dirname "$0")/../fixtures/usage.py" "$0" ;; esac
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d)}
cd "$work"
[ -d node_modules/free-tex-packer-cli ] || { npm init -y >/dev/null; npm install free-tex-packer-cli@0.3.0 >/dev/null; }
src="$top/tests/sprites/data/sheet-src"
out="$top/tests/sprites/data"
node - "$src" "$work/project.ftpp" <<'JS'
const fs = require('fs'), path = require('path');
const [src, projectFile] = process.argv.slice(2);
const list = require(path.resolve('node_modules/free-tex-packer-core/exporters/list.json'));
const exporter = list.find(e => e.fileExt === 'plist' && e.allowRotation);
const images = fs.readdirSync(src).filter(f => f.endsWith('.png')).sort()
  .map(f => ({ name: f, path: path.join(src, f) }));
fs.writeFileSync(projectFile, JSON.stringify({
  images, folders: [],
  packOptions: {
    textureName: 'sheet', width: 128, height: 128, fixedSize: true,
    padding: 2, allowRotation: true, allowTrim: true, trimMode: 'trim',
    detectIdentical: false, packer: 'MaxRectsBin', packerMethod: 'BestShortSideFit',
    exporter: Object.assign({}, exporter), removeFileExtension: false,
    prependFolderName: false
  }
}, null, 1));
JS
node node_modules/free-tex-packer-cli/index.js --project "$work/project.ftpp" --output "$out"
