<?php
// Posted videos and their one-time upload addresses. The file itself comes
// by HTTP PUT (UploadTarget); PostVideo only announces it, and replacing is
// allowed for the owner of the earlier video alone.

declare(strict_types=1);

namespace Vantorel\Service;

final class Videos
{
    private const LIMITS = ['title' => 200, 'description' => 4000, 'tags' => 500];

    public function __construct(private Database $db, private Config $config, private string $baseUrl)
    {
    }

    /** PostVideo: a new video for an empty VIDID, else a replacement of the caller's own. */
    public function post(array $user, array $video, string $vidid): array
    {
        // Everyone knows the guest's password: its videos would be anyone's to replace.
        if ($user['guest']) {
            throw new ClientFault('The guest account cannot upload videos - please sign in with your own account');
        }
        if (!$user['verified'] && $this->config->int('service', 'require_verified_upload')) {
            throw new ClientFault('Your account is not verified yet - please confirm your e-mail address before uploading');
        }
        $title = trim($video['title']);
        if ($title === '') {
            throw new ClientFault('The video needs a title');
        }
        foreach (self::LIMITS as $field => $limit) {
            if (iconv_strlen($video[$field], 'UTF-8') > $limit) {
                throw new ClientFault("The video's $field is longer than $limit characters");
            }
        }
        if (count($video['categories']) !== 1) {
            throw new ClientFault('The video needs exactly one category');
        }
        $position = $video['categories'][0];
        $names = array_column($this->db->all(
            "SELECT name FROM categories WHERE kind = 'video' AND parent_id IS NULL ORDER BY position, id"), 'name');
        if ($position < 0 || $position >= count($names)) {
            throw new ClientFault("There is no video category at position $position");
        }
        $now = time();
        $details = [
            'title' => $title, 'description' => $video['description'], 'tags' => $video['tags'],
            'category_index' => $position, 'category_name' => $names[$position],
            'private_flag' => $video['privateFlag'] ? 1 : 0, 'music_id' => $video['musicId'], 'updated_at' => $now,
        ];
        return $this->db->transaction(function () use ($user, $vidid, $details, $now) {
            if ($vidid === '') {
                // The video's page address holds it: unguessable, since a private video has no other guard.
                $vidid = bin2hex(random_bytes(16));
                $videoId = $this->db->insert('videos', $details + [
                    'vidid' => $vidid, 'user_id' => $user['id'], 'status' => 'posted', 'created_at' => $now,
                ]);
            } else {
                $row = $this->db->one('SELECT id, user_id FROM videos WHERE vidid = ?', [$vidid]);
                if ($row === null) {
                    throw new ClientFault('There is no video with this identifier to replace');
                }
                if ((int)$row['user_id'] !== $user['id']) {
                    throw new ClientFault('This video belongs to another account and cannot be replaced');
                }
                $videoId = (int)$row['id'];
                $sets = implode(', ', array_map(fn($c) => "$c = ?", array_keys($details)));
                $this->db->run("UPDATE videos SET $sets WHERE id = ?", [...array_values($details), $videoId]);
            }
            $token = bin2hex(random_bytes(32));
            $this->db->run('INSERT INTO uploads (token_hash, video_id, expires_at) VALUES (?, ?, ?)',
                [hash('sha256', $token), $videoId, $now + $this->config->int('service', 'upload_lifetime')]);
            return ['url' => $this->baseUrl . '/upload/' . $token, 'vidid' => $vidid];
        });
    }

    /** FinishPostVideo: the caller's video whose file has arrived is published. */
    public function finish(array $user, string $vidid): bool
    {
        $row = $this->db->one('SELECT id, user_id, file_name FROM videos WHERE vidid = ?', [$vidid]);
        if ($row === null || (int)$row['user_id'] !== $user['id']) {
            throw new ClientFault('You have no video with this identifier');
        }
        if ($row['file_name'] === null) {
            throw new ClientFault('The video file has not been received yet');
        }
        $this->db->transaction(function () use ($row) {
            $id = (int)$row['id'];
            $this->db->run("UPDATE videos SET status = 'published', updated_at = ? WHERE id = ?", [time(), $id]);
            // A second finish of the same file queues no second conversion.
            $pending = $this->db->value("SELECT COUNT(*) FROM transcode_jobs WHERE video_id = ? AND file_name = ?
                AND state IN ('queued', 'running', 'done')", [$id, $row['file_name']]);
            if ((int)$pending === 0) {
                (new TranscodeQueue($this->db, $this->config))->add($id, $row['file_name']);
                $this->db->run("UPDATE videos SET conversion = 'converting' WHERE id = ?", [$id]);
            }
        });
        return true;
    }

    public function list(): array
    {
        return $this->db->all('SELECT v.vidid, u.display_name, v.title, v.category_name, v.private_flag, v.music_id,
            v.status, v.conversion, v.file_name, v.file_size, v.updated_at FROM videos v JOIN users u ON u.id = v.user_id ORDER BY v.id');
    }
}
