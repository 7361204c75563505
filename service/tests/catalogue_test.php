<?php
// Listing the library: the category trees, paging of tracks and templates,
// and the seeded library's archives unpacked as the program unpacks them.

declare(strict_types=1);

/** Category id by name from the music tree. */
function musicCategory(string $name): int
{
    $find = function (array $nodes) use (&$find, $name): ?int {
        foreach ($nodes as $node) {
            if ($node->name === $name) {
                return $node->catid;
            }
            $found = $find($node->subCategories);
            if ($found !== null) {
                return $found;
            }
        }
        return null;
    };
    $id = $find(call('CategoryList', ['auth' => guestToken(), 'contentType' => 'music']));
    check($id !== null, "no music category $name");
    return $id;
}

/** Extracts ARCHIVE into FOLDER the way the program does: every entry with its stored path. */
function unpackArchive(string $archiveBytes, string $folder): array
{
    $file = "$folder/download.zip";
    file_put_contents($file, $archiveBytes);
    $zip = new ZipArchive();
    same(true, $zip->open($file, ZipArchive::RDONLY), 'archive opens');
    $names = [];
    for ($i = 0; $i < $zip->numFiles; $i++) {
        $name = $zip->getNameIndex($i);
        check(!preg_match('#(^|[/\\\\])\.\.([/\\\\]|$)|^[/\\\\]|^[A-Za-z]:#', $name), "entry \"$name\" leaves the folder");
        $names[] = $name;
    }
    same(true, $zip->extractTo($folder), 'archive extracts');
    $zip->close();
    unlink($file);
    sort($names);
    return $names;
}

test('the music tree holds its sub-categories and the video list only top-level names', function () {
    $token = guestToken();
    $music = call('CategoryList', ['auth' => $token, 'contentType' => 'music']);
    same(['Electronic', 'Samples'], array_map(fn($c) => $c->name, $music), 'music top level');
    same(['Ambient', 'Dance'], array_map(fn($c) => $c->name, $music[0]->subCategories), 'Electronic children');
    same([], $music[1]->subCategories, 'Samples children');
    $video = call('CategoryList', ['auth' => $token, 'contentType' => 'VIDEO']);
    check(in_array('Humor', array_map(fn($c) => $c->name, $video), true), 'no "Humor" video category');
    foreach ($video as $category) {
        same([], $category->subCategories, "sub-categories of video category {$category->name}");
    }
    faultSays('Unknown content type', fn() => call('CategoryList', ['auth' => $token, 'contentType' => 'photos']), 'CategoryList(photos)');
});

test('an empty sub-category list goes out as an encoded array of the registered type', function () {
    $client = soapClient();
    call('CategoryList', ['auth' => guestToken(), 'contentType' => 'music'], $client);
    $reply = $client->__getLastResponse();
    check(str_contains($reply, '<subCategories SOAP-ENC:arrayType="xsd:ur-type[0]" xsi:type="ns1:CategoryMapArrayType"/>'),
        "empty subCategories written otherwise:\n$reply");
    check(str_contains($reply, 'xsi:type="ns1:CategoryMapType"'), 'category nodes not typed CategoryMapType');
});

test('a category lists its own tracks and those of the categories below it', function () {
    $token = guestToken();
    $cases = [
        ['Samples', ['Pulse']],
        ['Dance', ['Pulse', 'Quick Step']],
        ['Ambient', ['Slow Tide']],
        ['Electronic', ['Pulse', 'Slow Tide', 'Quick Step']],
    ];
    foreach ($cases as [$category, $songs]) {
        $page = call('MusicList', ['auth' => $token, 'searchCategory' => musicCategory($category), 'startIndex' => 0, 'maxResults' => 1000]);
        same($songs, array_map(fn($t) => $t->songname, $page->results), "songs of $category");
        same(count($songs), $page->totalResults, "totalResults of $category");
    }
    $all = call('MusicList', ['auth' => $token, 'searchCategory' => 0, 'startIndex' => 0, 'maxResults' => 1000]);
    same(3, $all->totalResults, 'every track with category 0');
    $pulse = $all->results[0];
    same(Env::$service->base . "/library/music/{$pulse->id}.zip", $pulse->url, 'archive address');
    same(Env::$service->base . "/library/previews/{$pulse->id}.mp3", $pulse->previewUrl, 'preview address');
    same('0:40', $pulse->songlength, 'playing time of the sample');
    same('Vantorel', $pulse->artist, 'artist');
    check(is_int($pulse->dateAdded) && $pulse->dateAdded > 20200101, "dateAdded {$pulse->dateAdded}");
    same([musicCategory('Dance'), musicCategory('Samples')], $pulse->categories, 'categories of the sample');
});

test('pages count every match in totalResults, also when the page itself is empty', function () {
    $token = guestToken();
    // [startIndex, maxResults, ids returned (by position), endIndex, hasLastResult]
    $cases = [
        [0, 2, [0, 1], 1, false],
        [1, 1, [1], 1, false],
        [2, 5, [2], 2, true],
        [3, 5, [], 2, true],
        [50, 10, [], 49, true],
        [0, 0, [], -1, false],
    ];
    $all = call('MusicList', ['auth' => $token, 'searchCategory' => 0, 'startIndex' => 0, 'maxResults' => 1000])->results;
    foreach ($cases as [$start, $max, $positions, $end, $last]) {
        $page = call('MusicList', ['auth' => $token, 'searchCategory' => 0, 'startIndex' => $start, 'maxResults' => $max]);
        $what = "page $start+$max";
        same(3, $page->totalResults, "$what totalResults");
        same(array_map(fn($p) => $all[$p]->id, $positions), array_map(fn($t) => $t->id, $page->results ?? []), "$what entries");
        same($start, $page->startIndex, "$what startIndex");
        same($end, $page->endIndex, "$what endIndex");
        same($last, $page->hasLastResult, "$what hasLastResult");
    }
    $templates = call('TemplatesList', ['auth' => $token, 'startIndex' => 5, 'maxResults' => 1000]);
    same(1, $templates->totalResults, 'templates beyond the end still counted');
    same([], $templates->results, 'templates beyond the end');
});

test('bad list requests are faults: negative paging, unknown or non-music categories, non-numbers', function () {
    $token = guestToken();
    $video = call('CategoryList', ['auth' => $token, 'contentType' => 'video'])[0]->catid;
    $cases = [
        [['searchCategory' => 0, 'startIndex' => -1, 'maxResults' => 5], 'startIndex must not be negative'],
        [['searchCategory' => 0, 'startIndex' => 0, 'maxResults' => -5], 'maxResults must not be negative'],
        [['searchCategory' => 999999, 'startIndex' => 0, 'maxResults' => 5], 'No music category'],
        [['searchCategory' => $video, 'startIndex' => 0, 'maxResults' => 5], 'No music category'],
        [['searchCategory' => 'one', 'startIndex' => 0, 'maxResults' => 5], 'must be an integer'],
        [['searchCategory' => '99999999999', 'startIndex' => 0, 'maxResults' => 5], 'must be an integer'],
    ];
    foreach ($cases as [$params, $says]) {
        faultSays($says, fn() => call('MusicList', ['auth' => $token] + $params), 'MusicList ' . json_encode($params));
    }
});

test('the template lists its track and downloads with the track and the project beside it', function () {
    $token = guestToken();
    $list = call('TemplatesList', ['auth' => $token, 'startIndex' => 0, 'maxResults' => 1000]);
    same(1, $list->totalResults, 'templates');
    $template = $list->results[0];
    $pulse = call('MusicList', ['auth' => $token, 'searchCategory' => musicCategory('Samples'), 'startIndex' => 0, 'maxResults' => 1])->results[0];
    same($pulse->id, $template->musicid, 'musicid');
    same('Pulse', $template->songname, 'songname');
    same('0:40', $template->songlength, 'songlength');
    check(str_ends_with($template->url, "/library/templates/template-{$template->id}.zip"), "template url {$template->url}");

    $folder = temporaryFolder('vnconnect-unpack');
    try {
        [$status, , $bytes] = http('GET', $template->url);
        same(200, $status, 'template download');
        $names = unpackArchive($bytes, $folder);
        $project = "Templates/{$template->id}/sample.cpf";
        foreach (["Media/{$pulse->id}.mp3", "metadata/{$pulse->id}.czm", "metadata/{$pulse->id}.kml", $project] as $expected) {
            check(in_array($expected, $names, true), "template archive lacks $expected: " . implode(', ', $names));
        }
        $xml = new DOMDocument();
        check($xml->load("$folder/$project"), 'template project does not parse');
        same('CorvestaProject', $xml->documentElement->nodeName, 'project root');
        $text = fn(string $tag) => $xml->getElementsByTagName($tag)->item(0)->textContent;
        same((string)$pulse->id, $text('MusicID'), 'MusicID');
        same('', $text('Uploadvidid'), 'Uploadvidid');
        // Every path of the project, taken from its own folder, names an unpacked file.
        $base = dirname("$folder/$project");
        $paths = [$text('MusicFile'), $text('MapFile'), $text('LyricsFile')];
        foreach ($xml->getElementsByTagName('File') as $file) {
            $paths[] = $file->textContent;
        }
        same(13, count($paths), 'paths in the project');
        foreach ($paths as $path) {
            check(is_file($base . '/' . str_replace('\\', '/', $path)), "project path $path names no unpacked file");
        }
        same(file_get_contents(Env::$data . "/library/previews/{$pulse->id}.mp3"), file_get_contents("$folder/Media/{$pulse->id}.mp3"),
            'the template\'s music is the track');
    } finally {
        removeTree($folder);
    }
});

test('every seeded track downloads as Media/<id>.mp3 with its beat map (and lyrics) named after it', function () {
    $tracks = call('MusicList', ['auth' => guestToken(), 'searchCategory' => 0, 'startIndex' => 0, 'maxResults' => 1000])->results;
    foreach ($tracks as $track) {
        $folder = temporaryFolder('vnconnect-unpack');
        try {
            [$status, , $bytes] = http('GET', $track->url);
            same(200, $status, "download of {$track->songname}");
            $expected = ["Media/{$track->id}.mp3", "metadata/{$track->id}.czm"];
            if ($track->songname === 'Pulse') {
                $expected[] = "metadata/{$track->id}.kml";
            }
            sort($expected);
            same($expected, unpackArchive($bytes, $folder), "entries of {$track->songname}");
            // "Make a Project" turns the url's last part into the music file's name.
            same("{$track->id}.mp3", preg_replace('/\.[^.]*$/', '.mp3', basename($track->url)), 'music name from the url');
            same('ID3', substr(file_get_contents("$folder/Media/{$track->id}.mp3"), 0, 3), "{$track->songname} is not an MP3");
            $map = new DOMDocument();
            check($map->load("$folder/metadata/{$track->id}.czm"), 'beat map does not parse');
            same('CadenzMap', $map->documentElement->nodeName, 'beat map root');
            check($map->getElementsByTagName('Marker')->length >= 20, "{$track->songname}: too few beat markers");
        } finally {
            removeTree($folder);
        }
    }
});

test('the admin command refuses a template whose photos lie outside its folder, and a track that is no MP3', function () {
    $folder = temporaryFolder('vnconnect-fixture');
    try {
        mkdir("$folder/project");
        file_put_contents("$folder/outside.jpg", 'jpeg');
        file_put_contents("$folder/project/escape.cpf", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<CorvestaProject><Content/><Events>"
            . "<Event type=\"photo\"><Time>0</Time><File>..\\outside.jpg</File></Event></Events></CorvestaProject>\n");
        $before = glob(Env::$data . '/library/templates/*');
        [$status, $output] = vnadmin(['add-template', '--project', "$folder/project", '--music-id', '1']);
        same(2, $status, "add-template with an escaping photo: $output");
        check(str_contains($output, 'not inside the project'), "message: $output");
        file_put_contents("$folder/project/escape.cpf", '<NotAProject/>');
        [$status, $output] = vnadmin(['add-template', '--project', "$folder/project", '--music-id', '1']);
        same(2, $status, "add-template of another document: $output");
        check(str_contains($output, 'expected "CorvestaProject" node, not found'), "message: $output");
        same($before, glob(Env::$data . '/library/templates/*'), 'archives left by refused templates');
        same(1, (int)Env::$db->value('SELECT COUNT(*) FROM templates'), 'templates after refusals');

        file_put_contents("$folder/song.mp3", 'RIFF....WAVE');
        [$status, $output] = vnadmin(['add-track', '--mp3', "$folder/song.mp3", '--artist', 'A', '--title', 'T', '--length', '1:00']);
        same(2, $status, "add-track of a non-MP3: $output");
    } finally {
        removeTree($folder);
    }
});

test('add-template publishes no linked photo and takes nothing but the track\'s files from its archive, however crafted', function () {
    $folder = temporaryFolder('vnconnect-fixture');
    $templates = fn() => (int)Env::$db->value('SELECT COUNT(*) FROM templates');
    $before = [$templates(), glob(Env::$data . '/library/templates/*')];
    try {
        mkdir("$folder/project/photos", 0755, true);
        file_put_contents("$folder/secret.txt", 'root:x:0:0');
        $project = fn(string $photo) => file_put_contents("$folder/project/p.cpf", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            . "<CorvestaProject><Content/><Events><Event type=\"photo\"><Time>0</Time><File>$photo</File></Event></Events></CorvestaProject>\n");
        symlink("$folder/secret.txt", "$folder/project/photo.jpg");
        symlink("$folder", "$folder/project/up");
        foreach (['photo.jpg' => 'symbolic link', 'up\\secret.txt' => 'symbolic link'] as $photo => $says) {
            $project($photo);
            [$status, $output] = vnadmin(['add-template', '--project', "$folder/project", '--music-id', '1']);
            same(2, $status, "add-template with the photo $photo: $output");
            check(str_contains($output, $says), "message for $photo: $output");
        }

        // A track whose archive was replaced by a crafted one.
        [$status, $id] = vnadmin(['add-track', '--mp3', Env::$data . '/library/previews/1.mp3', '--artist', 'A', '--title', 'Crafted', '--length', '0:01']);
        same(0, $status, "add-track: $id");
        $id = trim($id);
        $archive = Env::$data . "/library/music/$id.zip";
        $original = file_get_contents($archive);
        $project('photos\\a.jpg');
        file_put_contents("$folder/project/photos/a.jpg", 'jpeg');
        foreach (['../../evil.sh', '/etc/cron.d/evil', 'C:\\evil.bat', 'Media\\..\\..\\evil', "Media/$id.mp3/../../x"] as $entry) {
            $zip = new ZipArchive();
            $zip->open($archive, ZipArchive::CREATE | ZipArchive::OVERWRITE);
            $zip->addFromString("Media/$id.mp3", 'ID3');
            $zip->addFromString($entry, 'evil');
            $zip->close();
            [$status, $output] = vnadmin(['add-template', '--project', "$folder/project", '--music-id', $id]);
            same(2, $status, "add-template with the entry $entry: $output");
            check(str_contains($output, 'unexpected entry'), "message for $entry: $output");
        }
        // 300 MiB of zeros in a few hundred kilobytes.
        [$status, $output] = runCommand(['python3', '-c', 'import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED, compresslevel=1) as z, z.open(sys.argv[2], "w", force_zip64=True) as f:
    block = bytes(1 << 20)
    for _ in range(300): f.write(block)', $archive, "Media/$id.mp3"]);
        same(0, $status, "making the zip bomb: $output");
        [$status, $output] = runCommand(['php', '-d', 'memory_limit=64M', dirname(__DIR__) . '/bin/vnadmin.php', 'add-template',
            '--project', "$folder/project", '--music-id', $id], Env::$serverEnv);
        same(2, $status, "add-template with a zip bomb: $output");
        check(str_contains($output, 'unpacks to more than'), "message for the zip bomb: $output");
        same($before, [$templates(), glob(Env::$data . '/library/templates/*')], 'templates after the refusals');

        // The sound archive again: the template holds exactly the expected layout.
        file_put_contents($archive, $original);
        [$status, $template] = vnadmin(['add-template', '--project', "$folder/project", '--music-id', $id]);
        same(0, $status, "add-template: $template");
        $entries = array_keys(Vantorel\Service\Library::archiveEntries(Env::$data . '/library/templates/template-' . trim($template) . '.zip'));
        sort($entries);
        $t = trim($template);
        same(["Media/$id.mp3", "Templates/$t/p.cpf", "Templates/$t/photos/a.jpg"], $entries, 'entries of the template');
    } finally {
        removeTree($folder);
        // The library as the later tests expect it.
        if (isset($id) && ctype_digit((string)$id)) {
            Env::$db->run('DELETE FROM templates WHERE music_id = ?', [(int)$id]);
            Env::$db->run('DELETE FROM tracks WHERE id = ?', [(int)$id]);
            array_map('unlink', [...glob(Env::$data . "/library/music/$id.zip"), ...glob(Env::$data . "/library/previews/$id.mp3"),
                ...(isset($t) ? glob(Env::$data . "/library/templates/template-$t.zip") : [])]);
        }
    }
});

test('a track added with the admin command is listed in its category and downloads', function () {
    $category = trim(vnadmin(['add-category', 'music', 'Test Added', '--parent', (string)musicCategory('Samples')])[1]);
    check(ctype_digit($category), "add-category printed \"$category\"");
    [$status, $output] = vnadmin(['add-track', '--mp3', Env::$data . '/library/previews/1.mp3', '--artist', 'Tester',
        '--title', 'Added', '--category', $category, '--description', 'added by a test']);
    same(0, $status, "add-track: $output");
    $id = (int)trim($output);
    $page = call('MusicList', ['auth' => guestToken(), 'searchCategory' => (int)$category, 'startIndex' => 0, 'maxResults' => 10]);
    same([$id], array_map(fn($t) => $t->id, $page->results), 'tracks of the new category');
    same('0:40', $page->results[0]->songlength, 'length measured with ffprobe');
    [$status, $headers] = http('HEAD', "/library/music/$id.zip");
    same(200, $status, 'HEAD of the new archive');
    // The parent lists it too, so the sample category has two tracks now.
    $samples = call('MusicList', ['auth' => guestToken(), 'searchCategory' => musicCategory('Samples'), 'startIndex' => 0, 'maxResults' => 10]);
    same(2, $samples->totalResults, 'tracks under Samples');
    Env::$db->run('DELETE FROM tracks WHERE id = ?', [$id]);
    Env::$db->run('DELETE FROM categories WHERE id = ?', [(int)$category]);
});
