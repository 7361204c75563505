<?php
// The web side of shared videos: the transcoding queue and its workers, and
// the pages that show the results.

declare(strict_types=1);

/** A 4-second 640x480 ASF video with sound, as the editor renders it for sharing. */
function shareSample(): string
{
    static $bytes = null;
    if ($bytes === null) {
        $file = sys_get_temp_dir() . '/vnconnect-share-' . bin2hex(random_bytes(4)) . '.wmv';
        [$status, $output] = runCommand(['ffmpeg', '-nostdin', '-v', 'error', '-f', 'lavfi', '-i', 'testsrc=d=4:s=640x480:r=25',
            '-f', 'lavfi', '-i', 'sine=d=4:f=440', '-c:v', 'wmv2', '-b:v', '1M', '-c:a', 'wmav2', '-f', 'asf', $file]);
        check($status === 0, "ffmpeg could not make the sample: $output");
        $bytes = file_get_contents($file);
        unlink($file);
    }
    return $bytes;
}

/** Posts, uploads and finishes a video of a new verified account; returns its vidid. */
function shareVideo(string $title, bool $private = false, ?string $bytes = null, array $details = []): string
{
    static $token = null;
    $token ??= newAccount(true)[2];
    $video = postVideoType($title);
    $video->enc_value->privateFlag = new SoapVar($private, XSD_BOOLEAN);
    foreach ($details as $field => $value) {
        $video->enc_value->$field = new SoapVar($value, XSD_STRING);
    }
    $posted = call('PostVideo', ['auth' => $token, 'video' => $video, 'vidid' => '']);
    [$status, , $body] = put($posted->url, $bytes ?? sampleVideo('wmv'));
    same(200, $status, "upload of \"$title\": $body");
    same(true, call('FinishPostVideo', ['auth' => $token, 'vidid' => $posted->vidid]), "finishing \"$title\"");
    return $posted->vidid;
}

/** A worker that runs until the queue is empty; returns its output. */
function runWorker(?string $tmp = null): string
{
    $tmp ??= temporaryFolder('vnworker-tmp');
    [$status, $output] = runCommand(['php', dirname(__DIR__) . '/bin/vnworker.php', '--once', '--tmp', $tmp], Env::$serverEnv);
    same(0, $status, "vnworker: $output");
    same([], array_diff(scandir($tmp), ['.', '..']), 'files the worker left in its temporary folder');
    return $output;
}

function startWorker(string $tmp, string $log, bool $once): mixed
{
    $command = ['php', dirname(__DIR__) . '/bin/vnworker.php', '--tmp', $tmp, ...($once ? ['--once'] : [])];
    return proc_open($command, [0 => ['file', '/dev/null', 'r'], 1 => ['file', $log, 'w'], 2 => ['redirect', 1]],
        $pipes, null, Env::$serverEnv + getenv());
}

/** Runs the queue empty, so that a test starts from no waiting jobs. */
function drainQueue(): void
{
    runWorker();
}

function video(string $vidid): array
{
    return Env::$db->one('SELECT * FROM videos WHERE vidid = ?', [$vidid]);
}

function jobsOf(string $vidid): array
{
    return Env::$db->all('SELECT j.* FROM transcode_jobs j JOIN videos v ON v.id = j.video_id WHERE v.vidid = ? ORDER BY j.id', [$vidid]);
}

function probe(string $file, string $entries): array
{
    [$status, $output] = runCommand(['ffprobe', '-v', 'error', '-show_entries', $entries, '-of', 'json', $file]);
    check($status === 0, "ffprobe $file: $output");
    return json_decode($output, true);
}

test('a shared video is converted to an MP4 with H.264, AAC and its index first, and a poster, shown on its page', function () {
    drainQueue();
    $vidid = shareVideo('Sample share', false, shareSample(), ['description' => 'Shot at dawn', 'tags' => 'sea, morning']);
    same('converting', video($vidid)['conversion'], 'state after FinishPostVideo');
    [$status, , $page] = http('GET', "/v/$vidid");
    same(200, $status, 'page while converting');
    check(str_contains($page, 'Converting…') && str_contains($page, '<meta http-equiv="refresh" content="5">'), "page while converting:\n$page");
    check(!str_contains($page, '<video'), 'a player before the conversion');

    $output = runWorker();
    check(str_contains($output, 'done'), "worker output:\n$output");
    $row = video($vidid);
    same('ready', $row['conversion'], 'state after the worker');
    $web = Env::$data . '/videos/web/' . $row['web_name'];
    $streams = probe("$web.mp4", 'stream=codec_name,width,height:format=format_name')['streams'];
    same(['h264', 'aac'], array_column($streams, 'codec_name'), 'codecs of the MP4');
    same(640, $streams[0]['width'], 'width of the MP4');
    $mp4 = file_get_contents("$web.mp4");
    check(strpos($mp4, 'moov') < strpos($mp4, 'mdat'), 'the MP4 index is not before the media data (+faststart)');
    same("\xFF\xD8\xFF", substr(file_get_contents("$web.jpg"), 0, 3), 'poster is a JPEG');
    same(640, probe("$web.jpg", 'stream=width')['streams'][0]['width'], 'width of the poster');
    same([], glob(Env::$data . '/videos/web/.part-*'), 'half-moved files');

    [, , $page] = http('GET', "/v/$vidid");
    $media = "/media/{$row['web_name']}";
    foreach (["poster=\"$media.jpg\"", "<source src=\"$media.mp4\" type=\"video/mp4\">", '<h1>Sample share</h1>', 'Shot at dawn',
              'sea, morning', '<dd>Family</dd>', '<dd>Pulse — Vantorel</dd>'] as $expected) {
        check(str_contains($page, $expected), "page lacks $expected:\n$page");
    }
    check(!str_contains($page, 'http-equiv="refresh"'), 'a ready page still reloads');

    // Byte ranges, as a browser seeking asks.
    [$status, $headers, $body] = http('GET', "$media.mp4", ['Range: bytes=100-199']);
    same([206, 'video/mp4', 'bytes 100-199/' . strlen($mp4), substr($mp4, 100, 100)],
        [$status, $headers['content-type'] ?? null, $headers['content-range'] ?? null, $body], 'a range of the MP4');
    same([200, 'image/jpeg'], [http('GET', "$media.jpg")[0], http('GET', "$media.jpg")[1]['content-type'] ?? null], 'the poster');
    foreach (["/media/{$vidid}-00000000.mp4", '/media/' . str_repeat('0', 32) . '-00000000.jpg', "/media/../videos/{$row['file_name']}"] as $path) {
        same(404, http('GET', $path)[0], "GET $path");
    }
});

test('two workers on separate temporary folders take 100 queued jobs, each job once', function () {
    drainQueue();
    // One real upload, and 99 more videos of the same file, so that the run stays short.
    $first = video(shareVideo('Queue 0'));
    $queue = new Vantorel\Service\TranscodeQueue(Env::$db, Vantorel\Service\Config::load(Env::$data));
    for ($i = 1; $i < 100; $i++) {
        $copy = array_diff_key($first, array_flip(['id']));
        $copy['vidid'] = bin2hex(random_bytes(16));
        $copy['title'] = "Queue $i";
        $queue->add(Env::$db->insert('videos', $copy), $first['file_name']);
    }
    $ids = array_map('intval', array_column(Env::$db->all("SELECT id FROM transcode_jobs WHERE state = 'queued'"), 'id'));
    same(100, count($ids), 'queued jobs');
    $workers = [];
    foreach (['a', 'b'] as $name) {
        $tmp = temporaryFolder("vnworker-$name");
        $workers[$name] = [startWorker($tmp, "$tmp.log", true), "$tmp.log", $tmp];
    }
    $done = [];
    foreach ($workers as $name => [$process, $log, $tmp]) {
        same(0, proc_close($process), "worker $name's exit status");
        preg_match_all('/job (\d+) done/', file_get_contents($log), $m);
        $done[$name] = array_map('intval', $m[1]);
        same([], array_diff(scandir($tmp), ['.', '..']), "files left in worker $name's folder");
        unlink($log);
    }
    $all = array_merge($done['a'], $done['b']);
    sort($all);
    same($ids, $all, 'jobs done, each once');
    check($done['a'] !== [] && $done['b'] !== [], 'jobs per worker: ' . count($done['a']) . ' and ' . count($done['b']));
    printf("       (jobs per worker: %d and %d)\n", count($done['a']), count($done['b']));
    same([['state' => 'done', 'attempts' => 1, 'n' => 100]], array_map(fn($r) => ['state' => $r['state'], 'attempts' => (int)$r['attempts'], 'n' => (int)$r['n']],
        Env::$db->all('SELECT state, attempts, COUNT(*) AS n FROM transcode_jobs WHERE id >= ? GROUP BY state, attempts', [$ids[0]])), 'jobs by state and attempts');
});

test('the job of a killed worker is taken again once its claim expires', function () {
    drainQueue();
    // Long enough to be caught converting.
    $file = sys_get_temp_dir() . '/vnconnect-long-' . bin2hex(random_bytes(4)) . '.wmv';
    [$status, $output] = runCommand(['ffmpeg', '-nostdin', '-v', 'error', '-f', 'lavfi', '-i', 'testsrc2=d=40:s=640x480:r=25',
        '-c:v', 'wmv2', '-b:v', '300k', '-f', 'asf', $file]);
    check($status === 0, "ffmpeg: $output");
    $vidid = shareVideo('Interrupted', false, file_get_contents($file));
    unlink($file);
    $converting = function (string $tmp) use ($vidid): array {
        $worker = startWorker($tmp, "$tmp.log", false);
        $deadline = microtime(true) + 20;
        while ((jobsOf($vidid)[0]['state'] ?? '') !== 'running') {
            check(microtime(true) < $deadline, 'the worker never took the job');
            usleep(20000);
        }
        return [$worker, proc_get_status($worker)['pid']];
    };
    $ffmpegOf = fn(string $tmp) => trim(runCommand(['pgrep', '-f', "$tmp/transcode-"])[1]);
    // Long enough that a loaded machine (a parallel test run) still asks the
    // second worker before the killed one's claim runs out.
    writeConfig(['transcode' => ['claim_seconds' => 12]]);
    try {
        // Stopped politely, a worker gives the job back at once, its attempt uncounted.
        $tmp = temporaryFolder('vnworker-stopped');
        [$worker, $pid] = $converting($tmp);
        posix_kill($pid, SIGTERM);
        same(0, proc_close($worker), 'exit status after SIGTERM');
        $job = jobsOf($vidid)[0];
        same(['queued', 0, null], [$job['state'], (int)$job['attempts'], $job['claimed_by']], 'the job after SIGTERM');
        same('', $ffmpegOf($tmp), 'FFmpeg still running after SIGTERM');
        removeTree($tmp);
        @unlink("$tmp.log");

        $tmp = temporaryFolder('vnworker-killed');
        [$worker, $pid] = $converting($tmp);
        posix_kill($pid, SIGKILL);
        proc_close($worker);
        // The orphaned FFmpeg ends at its next progress line, on the broken
        // pipe: seconds, more on a machine loaded by a parallel test run.
        $deadline = microtime(true) + 20;
        while ($ffmpegOf($tmp) !== '') {
            check(microtime(true) < $deadline, 'FFmpeg outlives its killed worker');
            usleep(50000);
        }
        $job = jobsOf($vidid)[0];
        same(['running', 1], [$job['state'], (int)$job['attempts']], 'the job after the kill');
        check(str_ends_with($job['claimed_by'], ":$pid"), "claimed by {$job['claimed_by']}, not the killed worker $pid");
        // Before the claim expires another worker leaves it alone.
        runWorker();
        same('running', jobsOf($vidid)[0]['state'], 'job taken while still claimed');
        time_sleep_until((int)jobsOf($vidid)[0]['claimed_until'] + 1.05);
        runWorker();
        $job = jobsOf($vidid)[0];
        same(['done', 2], [$job['state'], (int)$job['attempts']], 'the job after its claim expired');
        same('ready', video($vidid)['conversion'], 'the video after the second worker');
        removeTree($tmp);
        @unlink("$tmp.log");
    } finally {
        writeConfig([]);
    }
});

test('a corrupt upload ends "could not be converted" after its retries, and the job behind it still runs', function () {
    drainQueue();
    $broken = shareVideo('Broken');
    $good = shareVideo('Good after broken');
    // What ffprobe accepted at upload time has since been damaged beyond use.
    $stored = Env::$data . '/videos/' . video($broken)['file_name'];
    file_put_contents($stored, substr(file_get_contents($stored), 0, 600) . random_bytes(3000));
    writeConfig(['transcode' => ['max_attempts' => 2]]);
    try {
        $output = runWorker();
    } finally {
        writeConfig([]);
    }
    $job = jobsOf($broken)[0];
    same(['failed', 2], [$job['state'], (int)$job['attempts']], "the broken job:\n$output");
    check(str_contains($job['last_error'], 'FFmpeg failed'), "error recorded: {$job['last_error']}");
    same(['failed', 'ready'], [video($broken)['conversion'], video($good)['conversion']], 'the two videos');
    [$status, , $page] = http('GET', "/v/$broken");
    same(200, $status, 'page of the broken video');
    check(str_contains($page, 'This video could not be converted.') && !str_contains($page, 'refresh'), "page:\n$page");

    // An upload over the size limit fails at once, without retries.
    $large = shareVideo('Too large for the workers');
    writeConfig(['transcode' => ['max_input_bytes' => 1000]]);
    try {
        runWorker();
    } finally {
        writeConfig([]);
    }
    $job = jobsOf($large)[0];
    same(['failed', 1], [$job['state'], (int)$job['attempts']], 'the oversized job');
    check(str_contains($job['last_error'], 'larger than 1000 bytes'), "error recorded: {$job['last_error']}");
});

test('a replacement is converted anew: its copy takes the place of the old one, whose files go', function () {
    drainQueue();
    [, , $token] = newAccount(true);
    $posted = postVideo($token, 'First cut');
    same(200, put($posted->url, sampleVideo('wmv'))[0], 'first upload');
    call('FinishPostVideo', ['auth' => $token, 'vidid' => $posted->vidid]);
    // A second finish of the same file queues nothing more.
    call('FinishPostVideo', ['auth' => $token, 'vidid' => $posted->vidid]);
    same(1, count(jobsOf($posted->vidid)), 'jobs after finishing twice');
    runWorker();
    $old = video($posted->vidid)['web_name'];
    $again = postVideo($token, 'Final cut', $posted->vidid);
    same(200, put($again->url, shareSample())[0], 'replacement upload');
    call('FinishPostVideo', ['auth' => $token, 'vidid' => $posted->vidid]);
    same('converting', video($posted->vidid)['conversion'], 'state while the replacement converts');
    runWorker();
    $row = video($posted->vidid);
    check($row['web_name'] !== $old, 'the replacement kept the old copy\'s name');
    same(640, probe(Env::$data . "/videos/web/{$row['web_name']}.mp4", 'stream=width')['streams'][0]['width'], 'width of the new copy');
    clearstatcache();
    same([false, false], [is_file(Env::$data . "/videos/web/$old.mp4"), is_file(Env::$data . "/videos/web/$old.jpg")], 'old copy left behind');
    same(404, http('GET', "/media/$old.mp4")[0], 'the old copy\'s address');
});

test('private videos are listed nowhere and play at their address; the newest page lists public ones', function () {
    drainQueue();
    $public = shareVideo('Public harbour');
    $private = shareVideo('Private birthday', true);
    $waiting = shareVideo('Still converting');
    Env::$db->run("UPDATE transcode_jobs SET state = 'done' WHERE video_id = (SELECT id FROM videos WHERE vidid = ?)", [$waiting]);
    runWorker();
    Env::$db->run("UPDATE transcode_jobs SET state = 'queued' WHERE video_id = (SELECT id FROM videos WHERE vidid = ?)", [$waiting]);
    [$status, $headers, $home] = http('GET', '/');
    same(200, $status, 'GET /');
    check(str_contains($home, "href=\"/v/$public\"") && str_contains($home, 'Public harbour'), "the public video is not on /:\n$home");
    check(str_contains($home, '/media/' . video($public)['web_name'] . '.jpg'), 'the public video\'s poster is not on /');
    check(strpos($home, 'Public harbour') < strpos($home, 'Sample share') || !str_contains($home, 'Sample share'), 'newest first');
    foreach ([$private => 'Private birthday', $waiting => 'Still converting'] as $id => $title) {
        foreach (['/' => $home, '/library' => http('GET', '/library')[2]] as $path => $html) {
            check(!str_contains($html, $id) && !str_contains($html, $title), "$title is listed on $path");
        }
    }
    [$status, , $page] = http('GET', "/v/$private");
    same(200, $status, 'the private video at its address');
    check(str_contains($page, 'Private birthday') && str_contains($page, '<video'), "private page:\n$page");
    check(str_contains($page, '<meta name="robots" content="noindex">'), 'a private page open to indexing');
    check(!str_contains(http('GET', "/v/$public")[2], 'noindex'), 'a public page closed to indexing');
    $rowNumber = (int)Env::$db->value('SELECT id FROM videos WHERE vidid = ?', [$private]);
    foreach (["/v/$rowNumber", '/v/' . str_repeat('0', 32), '/v/' . strtoupper($private), "/v/$private/", '/v/'] as $path) {
        same(404, http('GET', $path)[0], "GET $path");
    }
    // A video not finished yet has no page.
    [, , $token] = newAccount(true);
    same(404, http('GET', '/v/' . call('PostVideo', ['auth' => $token, 'video' => postVideoType('Unfinished'), 'vidid' => ''])->vidid)[0], 'an unfinished video');
});

test('markup in a video\'s details and names is shown as text', function () {
    drainQueue();
    $markup = '<script>alert(1)</script><img src=x onerror="alert(2)">&amp;\'"';
    $vidid = shareVideo("Title $markup", false, null, ['description' => "About $markup", 'tags' => "tag $markup"]);
    runWorker();
    $escaped = '&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=&quot;alert(2)&quot;&gt;&amp;amp;&apos;&quot;';
    foreach (["/v/$vidid" => ["<title>Title $escaped</title>", "<h1>Title $escaped</h1>", "About $escaped", "tag $escaped"],
              '/' => ["Title $escaped"]] as $path => $expected) {
        $page = http('GET', $path)[2];
        foreach ($expected as $text) {
            check(str_contains($page, $text), "$path lacks $text");
        }
        check(!str_contains($page, '<script') && !str_contains($page, '<img src=x'), "$path holds the markup unescaped");
    }
});

test('the music library page lists the categories, the tracks with a preview each, and the templates', function () {
    [$status, $headers, $page] = http('GET', '/library');
    same(200, $status, 'GET /library');
    foreach (['Pulse', 'Slow Tide', 'Quick Step'] as $track) {
        check(str_contains($page, "<td>$track</td>"), "track $track not listed");
    }
    preg_match_all('#<audio controls preload="none" src="(/library/previews/\d+\.mp3)"></audio>#', $page, $m);
    check(count(array_unique($m[1])) >= 3, 'previews on the page: ' . count($m[1]));
    [$status, $headers] = http('GET', $m[1][0], ['Range: bytes=0-9']);
    same([206, 'audio/mpeg'], [$status, $headers['content-type'] ?? null], 'a preview');
    foreach (Env::$db->all("SELECT name FROM categories WHERE kind = 'music'") as $category) {
        check(str_contains($page, '>' . htmlspecialchars($category['name']) . '</h'), "category {$category['name']} not shown");
    }
    check(preg_match('#<a href="/library/templates/template-(\d+)\.zip">#', $page, $t) === 1, 'no template listed');
    same(200, http('GET', "/library/templates/template-{$t[1]}.zip")[0], 'the listed template');
});

test('pages send their type, a strict policy without scripts, nosniff, and name nothing outside the service', function () {
    drainQueue();
    $vidid = shareVideo('Headers');
    runWorker();
    $web = video((string)$vidid)['web_name'];
    $cases = [
        '/' => 'text/html; charset=utf-8', "/v/$vidid" => 'text/html; charset=utf-8', '/library' => 'text/html; charset=utf-8',
        '/support' => 'text/html; charset=utf-8', '/terms' => 'text/html; charset=utf-8', '/style.css' => 'text/css; charset=utf-8',
        "/media/$web.mp4" => 'video/mp4', "/media/$web.jpg" => 'image/jpeg', '/v/' . str_repeat('f', 32) => 'text/html; charset=utf-8',
    ];
    foreach ($cases as $path => $type) {
        [$status, $headers, $body] = http('GET', $path);
        same($type, $headers['content-type'] ?? null, "Content-Type of $path ($status)");
        same('nosniff', $headers['x-content-type-options'] ?? null, "nosniff on $path");
        same("default-src 'none'; style-src 'self'; img-src 'self'; media-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'",
            $headers['content-security-policy'] ?? null, "Content-Security-Policy of $path");
        if (str_starts_with($type, 'text/html')) {
            $document = new DOMDocument();
            check(@$document->loadHTML($body), "$path is no HTML document");
            same(0, $document->getElementsByTagName('script')->length, "scripts on $path");
            foreach ((new DOMXPath($document))->query('//@*') as $attribute) {
                $name = strtolower($attribute->nodeName);
                check(!str_starts_with($name, 'on') && $name !== 'style', "attribute $name on $path");
                if (in_array($name, ['src', 'href', 'poster', 'action'], true)) {
                    check(str_starts_with($attribute->nodeValue, '/') && !str_starts_with($attribute->nodeValue, '//'),
                        "$path names {$attribute->nodeValue}, outside the service");
                }
            }
        }
    }
    same(405, http('POST', '/', [], 'x')[0], 'POST /');
});

test('init upgrades a version 2 database: its videos stay, and the published ones are queued for conversion', function () {
    $folder = temporaryFolder('vnconnect-upgrade');
    try {
        $pdo = new PDO("sqlite:$folder/vnconnect.sqlite", null, null, [PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
        foreach (['sqlite.sql', 'sqlite-2.sql'] as $file) {
            $pdo->exec(file_get_contents(dirname(__DIR__) . "/schema/$file"));
        }
        $pdo->exec("INSERT INTO schema_version (version) VALUES (2)");
        $pdo->exec("INSERT INTO users (email, email_key, display_name, name_key, password_hash, created_at) VALUES ('a@b.c', 'a@b.c', 'old', 'old', 'x', 1)");
        $pdo->exec("INSERT INTO videos (vidid, user_id, title, description, tags, category_index, category_name, private_flag, music_id, status, created_at, updated_at)
            VALUES ('0123456789abcdef', 1, 'Old video', '', '', 0, 'Family', 0, -1, 'published', 1, 1),
                   ('0123456789abcdee', 1, 'Never uploaded', '', '', 0, 'Family', 0, -1, 'posted', 1, 1)");
        $pdo->exec("UPDATE videos SET file_name = '0123456789abcdef-00000000.wmv' WHERE id = 1");
        $pdo = null;
        [$status, $output] = runCommand(['php', dirname(__DIR__) . '/bin/vnadmin.php', '--data', $folder, 'init'],
            ['VNCONNECT_DSN' => "sqlite:$folder/vnconnect.sqlite", 'VNCONNECT_CONFIG' => "$folder/none.ini"]);
        same(0, $status, "init: $output");
        $pdo = new PDO("sqlite:$folder/vnconnect.sqlite");
        same('3', (string)$pdo->query('SELECT version FROM schema_version')->fetchColumn(), 'schema version');
        same([['Old video', 'converting'], ['Never uploaded', null]], $pdo->query('SELECT title, conversion FROM videos ORDER BY id')->fetchAll(PDO::FETCH_NUM), 'the old videos');
        same([[1, '0123456789abcdef-00000000.wmv', 'queued']], $pdo->query('SELECT video_id, file_name, state FROM transcode_jobs')->fetchAll(PDO::FETCH_NUM), 'jobs queued for them');
    } finally {
        removeTree($folder);
    }
});
