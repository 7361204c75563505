<?php
// The one-time upload address that PostVideo hands out: PUT of the raw video
// bytes, limited in size, accepted only when they start like an ASF or MP4
// file, and stored under a name the service makes. A failed PUT frees the
// address for another try; a completed one uses it up.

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

    /** Takes the body of a PUT to /upload/TOKEN; returns the stored size. */
    public function receive(string $token, $input, ?int $declaredLength): int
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
        $claimed = $this->db->run('UPDATE uploads SET claimed_at = ? WHERE token_hash = ? AND used_at IS NULL
            AND expires_at > ? AND (claimed_at IS NULL OR claimed_at < ?)',
            [$now, $hash, $now, $now - self::CLAIM_SECONDS])->rowCount();
        if ($claimed !== 1) {
            $row = $this->db->one('SELECT expires_at, used_at FROM uploads WHERE token_hash = ?', [$hash]);
            throw match (true) {
                $row === null => new HttpError(404, 'Unknown upload address'),
                $row['used_at'] !== null => new HttpError(410, 'This upload address has already been used'),
                (int)$row['expires_at'] <= $now => new HttpError(410, 'This upload address has expired'),
                default => new HttpError(409, 'An upload to this address is already in progress'),
            };
        }
        $folder = $this->config->path('videos');
        $temporary = $folder . '/.incoming-' . bin2hex(random_bytes(8));
        try {
            [$size, $kind] = $this->copy($input, $temporary, $limit);
            return $this->store($hash, $temporary, $size, $kind);
        } catch (\Throwable $e) {
            $this->db->run('UPDATE uploads SET claimed_at = NULL WHERE token_hash = ? AND used_at IS NULL', [$hash]);
            throw $e;
        } finally {
            if (is_file($temporary)) {
                unlink($temporary);
            }
        }
    }

    /** Copies INPUT into TARGET up to LIMIT bytes; returns [size, kind]. */
    private function copy($input, string $target, int $limit): array
    {
        $output = fopen($target, 'xb');
        if ($output === false) {
            throw new \RuntimeException("cannot create $target");
        }
        $size = 0;
        $head = '';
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
                if (strlen($head) < 16) {
                    $head .= substr($chunk, 0, 16 - strlen($head));
                }
                if (fwrite($output, $chunk) !== strlen($chunk)) {
                    throw new \RuntimeException("cannot write $target");
                }
            }
        } finally {
            fclose($output);
        }
        if ($size === 0) {
            throw new HttpError(400, 'The upload is empty');
        }
        $kind = self::kind($head);
        if ($kind === null) {
            throw new HttpError(415, 'Only ASF (.wmv) and MP4 videos are accepted');
        }
        return [$size, $kind];
    }

    private function store(string $hash, string $temporary, int $size, string $kind): int
    {
        $video = $this->db->one('SELECT v.id, v.vidid, v.file_name FROM uploads u JOIN videos v ON v.id = u.video_id WHERE u.token_hash = ?', [$hash]);
        $name = $video['vidid'] . '-' . bin2hex(random_bytes(4)) . '.' . $kind;
        $final = $this->config->path('videos/' . $name);
        if (!rename($temporary, $final)) {
            throw new \RuntimeException("cannot store $final");
        }
        try {
            $this->db->transaction(function () use ($hash, $video, $name, $size) {
                $now = time();
                $this->db->run('UPDATE uploads SET used_at = ? WHERE token_hash = ?', [$now, $hash]);
                $this->db->run("UPDATE videos SET file_name = ?, file_size = ?, status = 'uploaded', updated_at = ? WHERE id = ?",
                    [$name, $size, $now, (int)$video['id']]);
            });
        } catch (\Throwable $e) {
            unlink($final);
            throw $e;
        }
        // The replaced file goes once the new one is recorded.
        if ($video['file_name'] !== null && is_file($this->config->path('videos/' . $video['file_name']))) {
            unlink($this->config->path('videos/' . $video['file_name']));
        }
        return $size;
    }
}
