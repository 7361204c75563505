<?php
// The queue of transcoding jobs in the service's database. Any number of
// workers on any number of machines take jobs from it: a claim is a row
// lock skipped by the others on PostgreSQL, and an update inside SQLite's
// write lock; a claim that outlives its time (a worker killed or cut off)
// is taken again, up to the attempts allowed.

declare(strict_types=1);

namespace Vantorel\Service;

final class TranscodeQueue
{
    public function __construct(private Database $db, private Config $config)
    {
    }

    /** Queues the conversion of a video's stored file; an older queued job of the video is dropped. */
    public function add(int $videoId, string $fileName): void
    {
        $now = time();
        $this->db->run("DELETE FROM transcode_jobs WHERE video_id = ? AND state = 'queued'", [$videoId]);
        $this->db->run("INSERT INTO transcode_jobs (video_id, file_name, state, created_at, updated_at)
            VALUES (?, ?, 'queued', ?, ?)", [$videoId, $fileName, $now, $now]);
    }

    /**
     * Takes the oldest job waiting or whose claim has expired, for CLAIMANT;
     * null when there is none. A job whose attempts are used up fails here.
     */
    public function claim(string $claimant): ?array
    {
        $maxAttempts = max(1, $this->config->int('transcode', 'max_attempts'));
        while (true) {
            $job = $this->db->transaction(function () use ($claimant, $maxAttempts) {
                $now = time();
                $lock = $this->db->driver === 'pgsql' ? ' FOR UPDATE SKIP LOCKED' : '';
                $job = $this->db->one("SELECT id, video_id, file_name, state, attempts FROM transcode_jobs
                    WHERE state = 'queued' OR (state = 'running' AND claimed_until < ?) ORDER BY id LIMIT 1$lock", [$now]);
                if ($job === null) {
                    return null;
                }
                $taken = "id = ? AND (state = 'queued' OR (state = 'running' AND claimed_until < ?))";
                if ((int)$job['attempts'] >= $maxAttempts) {
                    // Its last worker never came back.
                    $this->db->run("UPDATE transcode_jobs SET state = 'failed', claimed_by = NULL, updated_at = ?,
                        last_error = COALESCE(last_error, 'the worker stopped') WHERE $taken", [$now, (int)$job['id'], $now]);
                    $this->markVideo($job, 'failed');
                    return false;
                }
                $claimed = $this->db->run("UPDATE transcode_jobs SET state = 'running', attempts = attempts + 1,
                    claimed_by = ?, claimed_until = ?, updated_at = ? WHERE $taken",
                    [$claimant, $now + $this->config->int('transcode', 'claim_seconds'), $now, (int)$job['id'], $now]);
                if ($claimed->rowCount() !== 1) {
                    return false;
                }
                $job['attempts'] = (int)$job['attempts'] + 1;
                $job['id'] = (int)$job['id'];
                $job['video_id'] = (int)$job['video_id'];
                return $job;
            });
            if ($job !== false) {
                return $job;
            }
        }
    }

    /**
     * Records a finished conversion as the video's web copy, unless the claim
     * was lost or the video has a newer file since; true when recorded. The
     * web copy it replaces is returned in REPLACED for removal.
     */
    public function complete(array $job, string $claimant, string $webName, ?string &$replaced): bool
    {
        $replaced = null;
        return $this->db->transaction(function () use ($job, $claimant, $webName, &$replaced) {
            $now = time();
            $held = $this->db->run("UPDATE transcode_jobs SET state = 'done', claimed_by = NULL, updated_at = ?
                WHERE id = ? AND state = 'running' AND claimed_by = ?", [$now, $job['id'], $claimant]);
            if ($held->rowCount() !== 1) {
                return false;
            }
            $video = $this->db->one('SELECT file_name, web_name FROM videos WHERE id = ?', [$job['video_id']]);
            if ($video === null || $video['file_name'] !== $job['file_name']) {
                return false;
            }
            $replaced = $video['web_name'];
            $this->db->run("UPDATE videos SET conversion = 'ready', web_name = ? WHERE id = ?", [$webName, $job['video_id']]);
            return true;
        });
    }

    /** A failed attempt: queued again while attempts remain (unless PERMANENT), else the video could not be converted. */
    public function fail(array $job, string $claimant, string $error, bool $permanent): void
    {
        $this->db->transaction(function () use ($job, $claimant, $error, $permanent) {
            $final = $permanent || $job['attempts'] >= max(1, $this->config->int('transcode', 'max_attempts'));
            $held = $this->db->run('UPDATE transcode_jobs SET state = ?, claimed_by = NULL, claimed_until = NULL,
                last_error = ?, updated_at = ? WHERE id = ? AND state = \'running\' AND claimed_by = ?',
                [$final ? 'failed' : 'queued', self::text($error), time(), $job['id'], $claimant]);
            if ($final && $held->rowCount() === 1) {
                $this->markVideo($job, 'failed');
            }
        });
    }

    /** Gives a job back untouched (the worker is stopping): its attempt does not count. */
    public function release(array $job, string $claimant): void
    {
        $this->db->run("UPDATE transcode_jobs SET state = 'queued', attempts = attempts - 1, claimed_by = NULL,
            claimed_until = NULL, updated_at = ? WHERE id = ? AND state = 'running' AND claimed_by = ?",
            [time(), $job['id'], $claimant]);
    }

    /** An error message as the database takes it: valid UTF-8, not too long. */
    private static function text(string $error): string
    {
        return (string)@iconv('UTF-8', 'UTF-8//IGNORE', substr($error, 0, 2000));
    }

    private function markVideo(array $job, string $conversion): void
    {
        // Only while the video still has the file this job was for.
        $this->db->run('UPDATE videos SET conversion = ? WHERE id = ? AND file_name = ?',
            [$conversion, (int)$job['video_id'], $job['file_name']]);
    }
}
