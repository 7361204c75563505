<?php
// The one-time upload address that PostVideo hands out: PUT of the raw video
// bytes, limited in size, accepted only when ffprobe finds an ASF or MP4 file
// with a video stream, and stored under a name the service makes. A failed
// PUT frees the address for another try; a completed one uses it up.

declare(strict_types=1);

namespace Vantorel\Service;

final class UploadTarget
{
    private const ASF_HEADER = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C";
    private const CLAIM_SECONDS = 600;

    public function __construct(private Database $db, private Config $config)
    {
    }

    /** The kind of a video from its first bytes: "wmv", "mp4" or null. */
    public static function kind(string $head): ?string
    {
        if (str_starts_with($head, self::ASF_HEADER)) {
            return 'wmv';
        }
        if (strlen($head) >= 8 && substr($head, 4, 4) === 'ftyp') {
            return 'mp4';
        }
        return null;
    }

    /**
     * Takes the body of a PUT to /upload/TOKEN, either as the file the web
     * server already wrote (BODYFILE) or as a stream; returns the stored size.
     */
    public function receive(string $token, $input, ?int $declaredLength, ?string $bodyFile = null): int
    {
        if (!preg_match('/^[0-9a-f]{64}$/', $token)) {
            throw new HttpError(404, 'Unknown upload address');
        }
        $limit = $this->config->int('service', 'max_upload_bytes');
        if ($declaredLength !== null && $declaredLength > $limit) {
            throw new HttpError(413, "The video is larger than $limit bytes");
        }
        $hash = hash('sha256', $token);
        $now = time();
        $claimed = $this->claim($hash, $now);
        if ($claimed !== 1 && $this->releaseDeadClaim($hash)) {
            $claimed = $this->claim($hash, $now);
        }
        if ($claimed !== 1) {
            $row = $this->db->one('SELECT expires_at, used_at FROM uploads WHERE token_hash = ?', [$hash]);
            throw match (true) {
                $row === null => new HttpError(404, 'Unknown upload address'),
                $row['used_at'] !== null => new HttpError(410, 'This upload address has already been used'),
                (int)$row['expires_at'] <= $now => new HttpError(410, 'This upload address has expired'),
                default => new HttpError(409, 'An upload to this address is already in progress'),
            };
        }
        $temporary = null;
        try {
            if ($bodyFile !== null) {
                $temporary = $this->bodyFile($bodyFile);
                clearstatcache(true, $temporary);
                $size = (int)@filesize($temporary);
                if ($size > $limit) {
                    throw new HttpError(413, "The video is larger than $limit bytes");
                }
                $kind = $this->check($temporary, $size);
            } else {
                $temporary = $this->config->path('videos/.incoming-' . bin2hex(random_bytes(8)));
                [$size, $kind] = $this->copy($input, $temporary, $limit);
            }
            return $this->store($hash, $temporary, $size, $kind);
        } catch (\Throwable $e) {
            $this->db->run('UPDATE uploads SET claimed_at = NULL, claimed_by = NULL WHERE token_hash = ? AND used_at IS NULL', [$hash]);
            throw $e;
        } finally {
            if ($temporary !== null && is_file($temporary)) {
                unlink($temporary);
            }
        }
    }

    private static function claimant(): string
    {
        return gethostname() . ':' . getmypid();
    }

    private function claim(string $hash, int $now): int
    {
        return $this->db->run('UPDATE uploads SET claimed_at = ?, claimed_by = ? WHERE token_hash = ? AND used_at IS NULL
            AND expires_at > ? AND (claimed_at IS NULL OR claimed_at < ?)',
            [$now, self::claimant(), $hash, $now, $now - self::CLAIM_SECONDS])->rowCount();
    }

    /** Frees the claim of a worker of this machine that no longer runs (killed while storing); true if it did. */
    private function releaseDeadClaim(string $hash): bool
    {
        $holder = (string)$this->db->value('SELECT claimed_by FROM uploads WHERE token_hash = ? AND used_at IS NULL', [$hash]);
        if (!preg_match('/^(.*):(\d+)$/', $holder, $m) || $m[1] !== gethostname() || (int)$m[2] === getmypid()
            || posix_kill((int)$m[2], 0) || posix_get_last_error() !== 3 /* ESRCH */) {
            return false;
        }
        return $this->db->run('UPDATE uploads SET claimed_at = NULL, claimed_by = NULL WHERE token_hash = ? AND claimed_by = ?',
            [$hash, $holder])->rowCount() === 1;
    }

    /** The web server's body file, which must lie in the folder it writes bodies to. */
    private function bodyFile(string $file): string
    {
        $folder = realpath($this->config->path(ServerConfig::INCOMING));
        $real = $file === '' ? false : realpath($file);
        if ($real === false) {
            throw new HttpError(400, 'The upload is empty');
        }
        if ($folder === false || dirname($real) !== $folder || !is_file($real) || is_link($file)) {
            throw new \RuntimeException("upload body file $file is not in the incoming folder");
        }
        return $real;
    }

    /** Copies INPUT into TARGET up to LIMIT bytes; returns [size, kind]. */
    private function copy($input, string $target, int $limit): array
    {
        $output = fopen($target, 'xb');
        if ($output === false) {
            throw new \RuntimeException("cannot create $target");
        }
        $size = 0;
        try {
            while (!feof($input)) {
                $chunk = fread($input, 65536);
                if ($chunk === false) {
                    throw new HttpError(400, 'The upload was interrupted');
                }
                if ($chunk === '') {
                    continue;
                }
                $size += strlen($chunk);
                if ($size > $limit) {
                    throw new HttpError(413, "The video is larger than $limit bytes");
                }
                if (fwrite($output, $chunk) !== strlen($chunk)) {
                    throw new \RuntimeException("cannot write $target");
                }
            }
        } finally {
            fclose($output);
        }
        return [$size, $this->check($target, $size)];
    }

    /** The kind of the video in FILE; refuses anything but a real ASF or MP4 file with a video stream. */
    private function check(string $file, int $size): string
    {
        if ($size === 0) {
            throw new HttpError(400, 'The upload is empty');
        }
        $kind = self::kind((string)file_get_contents($file, false, null, 0, 16));
        if ($kind === null || !in_array($kind, self::probe($this->config->string('service', 'ffprobe'), $file), true)) {
            throw new HttpError(415, 'Only ASF (.wmv) and MP4 videos are accepted');
        }
        return $kind;
    }

    /** What ffprobe finds in FILE: the kinds ("wmv", "mp4") of its container when it holds a video stream. */
    private static function probe(string $ffprobe, string $file): array
    {
        $process = proc_open([$ffprobe, '-v', 'error', '-select_streams', 'v', '-show_entries',
            'stream=codec_type:format=format_name', '-of', 'json', '--', $file],
            [0 => ['file', '/dev/null', 'r'], 1 => ['pipe', 'w'], 2 => ['file', '/dev/null', 'w']], $pipes);
        if (!is_resource($process)) {
            throw new \RuntimeException('cannot run ffprobe');
        }
        $output = stream_get_contents($pipes[1]);
        fclose($pipes[1]);
        $status = proc_close($process);
        if ($status === 127) {
            throw new \RuntimeException('ffprobe is not installed');
        }
        $found = json_decode((string)$output, true);
        if ($status !== 0 || !is_array($found) || empty($found['streams'])) {
            return [];
        }
        $formats = explode(',', (string)($found['format']['format_name'] ?? ''));
        return array_keys(array_filter(['wmv' => in_array('asf', $formats, true), 'mp4' => in_array('mp4', $formats, true)]));
    }

    private function store(string $hash, string $temporary, int $size, string $kind): int
    {
        $vidid = (string)$this->db->value('SELECT v.vidid FROM uploads u JOIN videos v ON v.id = u.video_id WHERE u.token_hash = ?', [$hash]);
        $name = $vidid . '-' . bin2hex(random_bytes(4)) . '.' . $kind;
        $final = $this->config->path('videos/' . $name);
        if (!rename($temporary, $final)) {
            throw new \RuntimeException("cannot store $final");
        }
        try {
            // The video's row is locked while its file name changes, so that two
            // replacements at once each remove the file the other one replaced.
            $replaced = $this->db->transaction(function () use ($hash, $name, $size) {
                $lock = $this->db->driver === 'pgsql' ? ' FOR UPDATE OF v' : '';
                $video = $this->db->one("SELECT v.id, v.file_name FROM uploads u JOIN videos v ON v.id = u.video_id
                    WHERE u.token_hash = ?$lock", [$hash]);
                $now = time();
                $this->db->run('UPDATE uploads SET used_at = ? WHERE token_hash = ?', [$now, $hash]);
                $this->db->run("UPDATE videos SET file_name = ?, file_size = ?, status = 'uploaded', updated_at = ? WHERE id = ?",
                    [$name, $size, $now, (int)$video['id']]);
                return $video['file_name'];
            });
        } catch (\Throwable $e) {
            unlink($final);
            throw $e;
        }
        // The replaced file goes once the new one is recorded.
        if ($replaced !== null && is_file($this->config->path('videos/' . $replaced))) {
            unlink($this->config->path('videos/' . $replaced));
        }
        return $size;
    }

    /**
     * Clears what a killed earlier run left behind; only while no worker of
     * this machine runs. Bodies half received, PHP's temporary files, stored
     * files no video names (after a while), and this machine's claims on
     * upload addresses, which are free again.
     */
    public static function cleanup(Database $db, Config $config): void
    {
        $leftovers = [...(glob($config->path(ServerConfig::INCOMING) . '/*') ?: []),
            ...(glob($config->path('videos/.incoming-*')) ?: []), ...(glob($config->path('tmp') . '/*') ?: [])];
        // A worker's half-moved web copy; one of another machine still moving is younger.
        foreach (glob($config->path(Transcoder::WEB_FOLDER . '/.part-*')) ?: [] as $file) {
            if (filemtime($file) < time() - self::CLAIM_SECONDS) {
                $leftovers[] = $file;
            }
        }
        $named = array_flip(array_filter(array_column($db->all('SELECT file_name FROM videos'), 'file_name')));
        foreach (glob($config->path('videos') . '/*') ?: [] as $file) {
            // Not one another machine sharing the folder is recording just now.
            if (preg_match('/^(?:[0-9a-f]{16}|[0-9a-f]{32})-[0-9a-f]{8}\.(wmv|mp4)$/', basename($file)) && !isset($named[basename($file)])
                && filemtime($file) < time() - self::CLAIM_SECONDS) {
                $leftovers[] = $file;
            }
        }
        foreach ($leftovers as $file) {
            if (is_file($file) || is_link($file)) {
                unlink($file);
            }
        }
        // This machine's claims; those of a machine sharing the database are its own.
        $db->run('UPDATE uploads SET claimed_at = NULL, claimed_by = NULL WHERE used_at IS NULL AND claimed_at IS NOT NULL
            AND (claimed_by IS NULL OR substr(claimed_by, 1, ?) = ?)', [strlen(gethostname()) + 1, gethostname() . ':']);
    }
}
