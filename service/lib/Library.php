<?php
// Builds the library: categories, tracks and templates, each track and
// template with the zip archive the program downloads and unpacks into its
// own folder. A track's archive holds Media/<id>.mp3 and, named after the
// music file, metadata/<id>.czm and metadata/<id>.kml; a template's archive
// holds its track's files and Templates/<id>/ with the project and its photos,
// the project pointing at the track's files by relative paths.

declare(strict_types=1);

namespace Vantorel\Service;

final class Library
{
    /** The most a template may take from its track's archive, unpacked. */
    public const MAX_UNPACKED = 256 * 1024 * 1024;

    public function __construct(private Database $db, private Config $config)
    {
    }

    /** Creates the data folders. */
    public function prepareFolders(): void
    {
        foreach (['library/music', 'library/previews', 'library/templates', 'videos', Transcoder::WEB_FOLDER] as $folder) {
            $path = $this->config->path($folder);
            if (!is_dir($path) && !mkdir($path, 0775, true) && !is_dir($path)) {
                throw new \RuntimeException("cannot create $path");
            }
        }
    }

    public function addCategory(string $kind, string $name, ?int $parent = null): int
    {
        $name = trim($name);
        if (!in_array($kind, ['music', 'video'], true)) {
            throw new \InvalidArgumentException('a category is of kind "music" or "video"');
        }
        if ($name === '') {
            throw new \InvalidArgumentException('a category needs a name');
        }
        if ($parent !== null) {
            if ($kind === 'video') {
                throw new \InvalidArgumentException('video categories have no sub-categories');
            }
            if ($this->db->value("SELECT id FROM categories WHERE id = ? AND kind = 'music'", [$parent]) === null) {
                throw new \InvalidArgumentException("no music category $parent");
            }
        }
        $position = (int)$this->db->value('SELECT COUNT(*) FROM categories WHERE kind = ? AND '
            . ($parent === null ? 'parent_id IS NULL' : 'parent_id = ?'), $parent === null ? [$kind] : [$kind, $parent]);
        return $this->db->insert('categories', ['kind' => $kind, 'parent_id' => $parent, 'name' => $name, 'position' => $position]);
    }

    /**
     * Adds a track: T holds mp3, artist, songname, and optionally map (.czm),
     * lyrics (.kml), length ("m:ss", else measured with ffprobe), preview
     * (an MP3; else the track itself), categories, description, tags, provider.
     */
    public function addTrack(array $t): int
    {
        $mp3 = $t['mp3'] ?? '';
        if (!is_file($mp3) || !self::looksLikeMp3($mp3)) {
            throw new \InvalidArgumentException("$mp3 is not an MP3 file");
        }
        foreach (['mp3', 'map', 'lyrics', 'preview'] as $optional) {
            if (($t[$optional] ?? '') !== '' && (!is_file($t[$optional]) || is_link($t[$optional]))) {
                throw new \InvalidArgumentException("{$t[$optional]} is not a regular file");
            }
        }
        foreach (['artist', 'songname'] as $required) {
            if (trim($t[$required] ?? '') === '') {
                throw new \InvalidArgumentException("a track needs its $required");
            }
        }
        $length = $t['length'] ?? '';
        if ($length === '') {
            $length = self::formatLength(self::duration($mp3));
        }
        $categories = array_map('intval', $t['categories'] ?? []);
        foreach ($categories as $category) {
            if ($this->db->value("SELECT id FROM categories WHERE id = ? AND kind = 'music'", [$category]) === null) {
                throw new \InvalidArgumentException("no music category $category");
            }
        }
        $this->prepareFolders();
        return $this->db->transaction(function () use ($t, $mp3, $length, $categories) {
            $now = time();
            $id = $this->db->insert('tracks', [
                'artist' => trim($t['artist']), 'songname' => trim($t['songname']), 'songlength' => $length,
                'tags' => $t['tags'] ?? '', 'description' => $t['description'] ?? '', 'provider' => $t['provider'] ?? '',
                'date_added' => (int)gmdate('Ymd', $now), 'created_at' => $now,
            ]);
            foreach ($categories as $category) {
                $this->db->run('INSERT INTO track_categories (track_id, category_id) VALUES (?, ?)', [$id, $category]);
            }
            $files = ["Media/$id.mp3" => $mp3];
            if (($t['map'] ?? '') !== '') {
                $files["metadata/$id.czm"] = $t['map'];
            }
            if (($t['lyrics'] ?? '') !== '') {
                $files["metadata/$id.kml"] = $t['lyrics'];
            }
            $this->writeArchive(Catalogue::trackArchive($id), $files);
            $this->copyInto(($t['preview'] ?? '') !== '' ? $t['preview'] : $mp3, Catalogue::trackPreview($id));
            return $id;
        });
    }

    /** Adds a template from PROJECT (a .cpf file or a folder holding one) for library track MUSICID. */
    public function addTemplate(string $project, int $musicId, array $details = []): int
    {
        if (is_dir($project)) {
            $found = glob(rtrim($project, '/') . '/*.cpf');
            if (count($found) !== 1) {
                throw new \InvalidArgumentException("$project must hold exactly one .cpf project");
            }
            $project = $found[0];
        }
        if (!is_file($project) || is_link($project)) {
            throw new \InvalidArgumentException("no project $project (a regular file, not a link)");
        }
        $trackArchive = $this->config->path(Catalogue::trackArchive($musicId));
        if ($this->db->value('SELECT id FROM tracks WHERE id = ?', [$musicId]) === null || !is_file($trackArchive)) {
            throw new \InvalidArgumentException("no library track $musicId");
        }
        $document = new \DOMDocument();
        if (!@$document->load($project, LIBXML_NONET) || $document->documentElement?->nodeName !== 'CorvestaProject') {
            throw new \InvalidArgumentException("$project: expected \"CorvestaProject\" node, not found");
        }
        $unpacked = sys_get_temp_dir() . '/vnadmin-' . bin2hex(random_bytes(6));
        mkdir($unpacked, 0700);
        try {
            $trackFiles = self::trackEntries($trackArchive, $musicId, $unpacked);
            return $this->storeTemplate($document, $project, $musicId, $details, $trackFiles);
        } finally {
            array_map('unlink', glob("$unpacked/*") ?: []);
            rmdir($unpacked);
        }
    }

    /**
     * The files of track MUSICID's archive (entry => unpacked file in FOLDER):
     * only those a track's archive holds, refusing any other entry, and at most
     * MAX_UNPACKED bytes however large the entries say they are.
     */
    private static function trackEntries(string $archive, int $musicId, string $folder): array
    {
        $allowed = ["Media/$musicId.mp3", "metadata/$musicId.czm", "metadata/$musicId.kml"];
        $zip = new \ZipArchive();
        if ($zip->open($archive, \ZipArchive::RDONLY) !== true) {
            throw new \RuntimeException("cannot open $archive");
        }
        try {
            $files = [];
            $left = self::MAX_UNPACKED;
            for ($i = 0; $i < $zip->numFiles; $i++) {
                $name = (string)$zip->getNameIndex($i);
                if (!in_array($name, $allowed, true) || isset($files[$name])) {
                    throw new \InvalidArgumentException("$archive: unexpected entry \"$name\" - a track's archive holds "
                        . implode(', ', $allowed) . ' only');
                }
                $target = "$folder/" . count($files);
                $in = $zip->getStream($name);
                $out = fopen($target, 'xb');
                if ($in === false || $out === false) {
                    throw new \RuntimeException("cannot unpack $name from $archive");
                }
                $copied = stream_copy_to_stream($in, $out, $left + 1);
                fclose($in);
                fclose($out);
                if ($copied === false || $copied > $left) {
                    throw new \InvalidArgumentException("$archive unpacks to more than " . self::MAX_UNPACKED . ' bytes');
                }
                $left -= $copied;
                $files[$name] = $target;
            }
            if (!isset($files["Media/$musicId.mp3"])) {
                throw new \InvalidArgumentException("$archive lacks Media/$musicId.mp3");
            }
            return $files;
        } finally {
            $zip->close();
        }
    }

    private function storeTemplate(\DOMDocument $document, string $project, int $musicId, array $details, array $trackFiles): int
    {
        return $this->db->transaction(function () use ($document, $project, $musicId, $details, $trackFiles) {
            $now = time();
            $id = $this->db->insert('templates', [
                'music_id' => $musicId, 'tags' => $details['tags'] ?? '', 'description' => $details['description'] ?? '',
                'provider' => $details['provider'] ?? '', 'date_added' => (int)gmdate('Ymd', $now), 'created_at' => $now,
            ]);
            $folder = "Templates/$id";
            // The project sits two folders below the program's folder.
            $content = [
                'MusicID' => (string)$musicId,
                'MusicFile' => "..\\..\\Media\\$musicId.mp3",
                'MapFile' => isset($trackFiles["metadata/$musicId.czm"]) ? "..\\..\\metadata\\$musicId.czm" : '',
                'LyricsFile' => isset($trackFiles["metadata/$musicId.kml"]) ? "..\\..\\metadata\\$musicId.kml" : '',
                'Uploadvidid' => '',
            ];
            $contentNode = $document->getElementsByTagName('Content')->item(0)
                ?? $document->documentElement->appendChild($document->createElement('Content'));
            foreach ($content as $name => $value) {
                $node = null;
                foreach ($contentNode->childNodes as $child) {
                    if ($child->nodeName === $name) {
                        $node = $child;
                    }
                }
                $node ??= $contentNode->appendChild($document->createElement($name));
                $node->textContent = $value;
            }
            $files = [];
            $base = dirname(realpath($project));
            foreach ($document->getElementsByTagName('File') as $fileNode) {
                $relative = trim($fileNode->textContent);
                $native = str_replace('\\', '/', $relative);
                if ($native === '' || preg_match('#^(/|[A-Za-z]:|//)#', $native) || in_array('..', explode('/', $native), true)) {
                    throw new \InvalidArgumentException("$project: photo \"$relative\" is not inside the project's folder");
                }
                $native = implode('/', array_filter(explode('/', $native), fn($part) => $part !== '' && $part !== '.'));
                // Only regular files, reached without following a link, can go into the public archive.
                $path = $base;
                foreach (explode('/', $native) as $part) {
                    $path .= "/$part";
                    if (is_link($path)) {
                        throw new \InvalidArgumentException("$project: photo \"$relative\" is reached through a symbolic link");
                    }
                }
                $real = realpath($path);
                if ($real === false || !is_file($real)) {
                    throw new \InvalidArgumentException("$project: photo \"$relative\" not found");
                }
                if (!str_starts_with($real, "$base/")) {
                    throw new \InvalidArgumentException("$project: photo \"$relative\" is not inside the project's folder");
                }
                $files["$folder/$native"] = $real;
            }
            $name = basename($project);
            $this->writeArchive(Catalogue::templateArchive($id), $trackFiles + $files, ["$folder/$name" => $document->saveXML()]);
            return $id;
        });
    }

    /** Writes the zip RELATIVE of FILES (entry => path) and STRINGS (entry => bytes), atomically. */
    private function writeArchive(string $relative, array $files, array $strings = []): void
    {
        $target = $this->config->path($relative);
        $temporary = "$target." . bin2hex(random_bytes(4)) . '.tmp';
        $zip = new \ZipArchive();
        if ($zip->open($temporary, \ZipArchive::CREATE | \ZipArchive::EXCL) !== true) {
            throw new \RuntimeException("cannot create $temporary");
        }
        try {
            foreach ($files as $entry => $path) {
                if (!$zip->addFile($path, $entry)) {
                    throw new \RuntimeException("cannot add $path to $relative");
                }
            }
            foreach ($strings as $entry => $bytes) {
                $zip->addFromString($entry, $bytes);
            }
            if (!$zip->close()) {
                throw new \RuntimeException("cannot write $relative");
            }
            if (!rename($temporary, $target)) {
                throw new \RuntimeException("cannot store $target");
            }
        } finally {
            if (is_file($temporary)) {
                unlink($temporary);
            }
        }
    }

    private function copyInto(string $source, string $relative): void
    {
        $target = $this->config->path($relative);
        if (!copy($source, "$target.tmp") || !rename("$target.tmp", $target)) {
            throw new \RuntimeException("cannot store $target");
        }
    }

    /** Every entry of a zip: name => bytes. */
    public static function archiveEntries(string $archive): array
    {
        $zip = new \ZipArchive();
        if ($zip->open($archive, \ZipArchive::RDONLY) !== true) {
            throw new \RuntimeException("cannot open $archive");
        }
        $entries = [];
        for ($i = 0; $i < $zip->numFiles; $i++) {
            $name = $zip->getNameIndex($i);
            $entries[$name] = $zip->getFromIndex($i);
        }
        $zip->close();
        return $entries;
    }

    private static function looksLikeMp3(string $file): bool
    {
        $head = (string)file_get_contents($file, false, null, 0, 3);
        return $head === 'ID3' || (strlen($head) >= 2 && ord($head[0]) === 0xFF && (ord($head[1]) & 0xE0) === 0xE0);
    }

    /** Playing time in seconds, measured by ffprobe. */
    public static function duration(string $file): float
    {
        [$status, $output] = self::run(['ffprobe', '-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', $file]);
        if ($status !== 0 || !is_numeric(trim($output))) {
            throw new \RuntimeException("cannot measure $file (is ffprobe installed?); give its length");
        }
        return (float)trim($output);
    }

    public static function formatLength(float $seconds): string
    {
        $whole = (int)round($seconds);
        return sprintf('%d:%02d', intdiv($whole, 60), $whole % 60);
    }

    /** Runs a program without a shell; returns [exit status, standard output]. */
    public static function run(array $command): array
    {
        $process = proc_open($command, [1 => ['pipe', 'w'], 2 => ['pipe', 'w']], $pipes);
        if (!is_resource($process)) {
            return [127, ''];
        }
        $output = stream_get_contents($pipes[1]);
        $errors = stream_get_contents($pipes[2]);
        fclose($pipes[1]);
        fclose($pipes[2]);
        $status = proc_close($process);
        if ($status !== 0 && $errors !== '') {
            fwrite(STDERR, $errors);
        }
        return [$status, (string)$output];
    }
}
